// The rules behind the theme's answers, on a theme constructed directly: what
// it leaves to the generic Unix theme, the application's icon folders, the
// tablet-style test and screens without a usable resolution.

#include "basetheme.h"
#include "styleoverride.h"
#include "palettefromscratch.h"
#include "testenvironment.h"
#include "toolkitsettingswriter.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QScopeGuard>
#include <QScreen>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// A screen whose geometry and physical size the test chooses. Qt owns it once
// it is added and deletes it when it is removed.
class ChosenScreen : public QPlatformScreen
{
public:
    // Both values are fixed for the screen's lifetime, since Qt derives the resolution from them
    // when the screen is added. A screen of 1440x720 on 0x0 mm gives an infinite resolution.
    ChosenScreen(const QRect &geometry, const QSizeF &millimetres)
        : m_geometry(geometry)
        , m_millimetres(millimetres)
    {
    }
    QRect geometry() const override { return m_geometry; }
    // Depth and format are pure virtual in QPlatformScreen and need some answer; only geometry and
    // physical size matter to the resolution under test.
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    // The base class would work out a size from the geometry, which gives an ordinary resolution.
    // The override is what lets a row report 0x0 mm, or a real size with an empty geometry.
    QSizeF physicalSize() const override { return m_millimetres; }

private:
    QRect m_geometry;
    QSizeF m_millimetres;
};

// Travels through the test data as an int, because an enum local to this file is not a registered
// meta type that a data column could hold.
enum ScreenKind { NoScreen, ZeroDpi, InfiniteDpi, UndefinedDpi };

// Makes the primary screen one of the kinds a platform may report, for as long
// as it lives. Without a screen Qt's screen list is empty, as it is on a
// platform whose last output has gone.
class PrimaryScreen
{
public:
    // For NoScreen it swaps Qt's screen list with the empty savedScreens, which leaves the real
    // screens alive but unlisted. For the other kinds it adds a ChosenScreen as the primary one,
    // and the real screens stay in the list behind it.
    explicit PrimaryScreen(ScreenKind kind)
    {
        if (kind == NoScreen) {
            savedScreens.swap(QGuiApplicationPrivate::screen_list);
            return;
        }
        // Qt averages pixels / millimetres * 25.4 over both axes. An empty QRect is 0 pixels wide
        // and high, so ZeroDpi is 0 / 254 = 0, InfiniteDpi is 1440 / 0 = infinity and UndefinedDpi
        // is 0 / 0 = NaN.
        const QRect geometry = kind == ZeroDpi || kind == UndefinedDpi ? QRect() : QRect(0, 0, 1440, 720);
        const QSizeF millimetres = kind == ZeroDpi ? QSizeF(254, 127) : QSizeF(0, 0);
        added = new ChosenScreen(geometry, millimetres);
        // The second argument makes it the primary screen, which is the one the test asks Qt for.
        QWindowSystemInterface::handleScreenAdded(added, true);
    }
    // Undoes exactly what the constructor did, also when a failing check leaves the test function
    // early. A null pointer in added tells that the list was swapped and has to be swapped back.
    ~PrimaryScreen()
    {
        if (added)
            QWindowSystemInterface::handleScreenRemoved(added);
        else
            savedScreens.swap(QGuiApplicationPrivate::screen_list);
    }

private:
    // Holds the real screens while a NoScreen object lives, and stays empty for the other kinds.
    QList<QScreen *> savedScreens;
    // Not owned here: removing the screen deletes it, so it must not be deleted a second time.
    // Null only for NoScreen.
    ChosenScreen *added = nullptr;
};

} // namespace

// Every test row works on its own theme object, built by init() and dropped by cleanup(). Tests
// may therefore write straight to the theme's fields, but whatever they change in the environment
// or on disk has to be undone by cleanup() or by a guard of their own.
class tst_ThemeRules : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application, so the environment and the
    // stored style are in place when Qt starts.
    static void initMain()
    {
        TestEnvironment::isolate();
        writeStyle("ZelPlastique");
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // and cleanup() runs after a failed row too.
    void init();
    void cleanup();
    void otherHints_data();
    void otherHints();
    void applicationIconDirectory_data();
    void applicationIconDirectory();
    void styleNames_data();
    void styleNames();
    void tabletStyle_data();
    void tabletStyle();
    void tabletStyleFollowsReload();
    void distanceWithoutUsableResolution_data();
    void distanceWithoutUsableResolution();
    void iconThemeName_data();
    void iconThemeName();
    void iconThemeFollowsLoads();
    void paletteFollowsLoads();

private:
    // Changes the stored settings only. A theme that already exists has to call loadSettings() to
    // take the new style up.
    static void writeStyle(const char *style)
    {
        ToolkitSettingsWriter::write({QString::fromLatin1(style), QString(), QColor()});
    }

    // Empty between rows; test functions can rely on it being set, because init() runs first.
    std::unique_ptr<ZelPlatformTheme> theme;
};

void tst_ThemeRules::init()
{
    // Qt's own theme here is the plain one, which names no fallback icon theme;
    // the test names one, as an application may.
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // The constructor reads the settings: tabletStyleFollowsReload() finds the stored style in
    // styleName without having called loadSettings(). The style file must therefore be in its
    // starting state before this line.
    theme.reset(new ZelPlatformTheme);
}

// Puts back the state that the next init() builds on. It does not track which test changed what:
// removing a folder that is absent or unsetting a variable that is not set does no harm.
void tst_ThemeRules::cleanup()
{
    theme.reset();
    // Needed after tests that rewrite the settings, such as tabletStyleFollowsReload(), which ends
    // with "Fusion" stored.
    writeStyle("ZelPlastique");
    qunsetenv("ZEL_ICON_THEME");
    QDir(TestEnvironment::home() + QLatin1String("/.local/share/icons")).removeRecursively();
    QDir(TestEnvironment::home() + QLatin1String("/.icons")).removeRecursively();
    TestEnvironment::removeFile(TestEnvironment::themeFilePath());
}

// Builds the rows by exclusion: every hint number that is not in the list gets a row and must
// match the generic theme. A hint that the theme starts to answer itself has to be added to the
// list, or its row here compares it with the generic answer.
void tst_ThemeRules::otherHints_data()
{
    QTest::addColumn<int>("hint");
    const QPlatformTheme::ThemeHint answered[] = {
        QPlatformTheme::CursorFlashTime, QPlatformTheme::MouseDoubleClickInterval, QPlatformTheme::StartDragDistance,
        QPlatformTheme::StartDragTime, QPlatformTheme::ToolBarIconSize, QPlatformTheme::SystemIconThemeName,
        QPlatformTheme::IconThemeSearchPaths, QPlatformTheme::StyleNames, QPlatformTheme::DialogButtonBoxButtonsHaveIcons,
        QPlatformTheme::KeyboardScheme, QPlatformTheme::UiEffects, QPlatformTheme::MouseDoubleClickDistance,
        QPlatformTheme::WheelScrollLines, QPlatformTheme::TouchDoubleTapDistance,
        QPlatformTheme::ShowShortcutsInContextMenus, QPlatformTheme::IconFallbackSearchPaths,
    };
    // Two past the last hint of this Qt, for hints a later one may add.
    for (int hint = 0; hint <= QPlatformTheme::MouseQuickSelectionThreshold + 2; ++hint) {
        // The rows are named by number, since the numbers past the last enumerator have no name to
        // show.
        if (std::find(std::begin(answered), std::end(answered), hint) == std::end(answered))
            QTest::addRow("hint %d", hint) << hint;
    }
}

// Compares with a generic theme made on the spot, so no expected values need to be kept here for
// different Qt versions or settings.
void tst_ThemeRules::otherHints()
{
    QFETCH(int, hint);
    const QGenericUnixTheme generic;
    const auto themeHint = QPlatformTheme::ThemeHint(hint);
    QCOMPARE(theme->themeHint(themeHint), generic.themeHint(themeHint));
}

// The word is the last part of the folder's path under the application's name, and it differs
// between the two hints.
void tst_ThemeRules::applicationIconDirectory_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<QString>("word");
    QTest::newRow("IconThemeSearchPaths") << int(QPlatformTheme::IconThemeSearchPaths) << QStringLiteral("icons");
    QTest::newRow("IconFallbackSearchPaths") << int(QPlatformTheme::IconFallbackSearchPaths) << QStringLiteral("pics");
}

// Takes the folder through absent, present, removed and replaced by a plain file. No
// loadSettings() comes between the steps, so the theme has to look at the disk at each query.
void tst_ThemeRules::applicationIconDirectory()
{
    QFETCH(int, hint);
    QFETCH(QString, word);
    const auto themeHint = QPlatformTheme::ThemeHint(hint);

    // The folder lies under /usr/share by name and in our own tree in fact.
    const QString application = TestEnvironment::home() + QLatin1String("/iconapp");
    const QString savedName = QCoreApplication::applicationName();
    // With a home of /tmp/t the name is "../../tmp/t/iconapp", and
    // /usr/share/../../tmp/t/iconapp/icons is /tmp/t/iconapp/icons. The check below expects that
    // shorter form, with no ".." left in it.
    QCoreApplication::setApplicationName(QLatin1String("../..") + application);
    // The two guards also run when a QCOMPARE returns early. Without this one the odd application
    // name would reach the rows that follow.
    const auto restoreName = qScopeGuard([&savedName] { QCoreApplication::setApplicationName(savedName); });
    const QString directory = application + QLatin1Char('/') + word;
    const auto removeTree = qScopeGuard([&application] { QDir(application).removeRecursively(); });

    const QGenericUnixTheme generic;
    // The generic paths are read rather than written out, as they depend on the environment.
    // Asking after the name is set gives both themes the same conditions.
    const QStringList base = generic.themeHint(themeHint).toStringList();
    QCOMPARE(theme->themeHint(themeHint).toStringList(), base);

    QVERIFY(QDir().mkpath(directory));
    // The application's folder comes after the generic paths and ends in a slash; both the order
    // and the slash are part of the expected answer.
    QCOMPARE(theme->themeHint(themeHint).toStringList(), base + QStringList{directory + QLatin1Char('/')});

    QVERIFY(QDir(directory).removeRecursively());
    QCOMPARE(theme->themeHint(themeHint).toStringList(), base);

    // Only a folder counts.
    QVERIFY(TestEnvironment::writeFile(QStringLiteral("iconapp/") + word, "not a folder"));
    // The file has the very path that the folder had, so a test for mere existence would wrongly
    // add it.
    QCOMPARE(theme->themeHint(themeHint).toStringList(), base);
}

void tst_ThemeRules::styleNames_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::newRow("desktop style") << QStringLiteral("ZelPlastique");
    QTest::newRow("no style") << QString();
}

// An empty style name still takes the first place, so the list has three entries in both rows,
// with the two fallbacks in fixed order behind it.
void tst_ThemeRules::styleNames()
{
    QFETCH(QString, styleName);
    theme->styleName = styleName;
    const QVariant names = theme->themeHint(QPlatformTheme::StyleNames);
    QCOMPARE(names.userType(), int(QMetaType::QStringList));
    QCOMPARE(names.toStringList(), (QStringList{styleName, QStringLiteral("Plastique"), QStringLiteral("Fusion")}));
}

// The rule in the rows: the style counts as a tablet one if the variable or the style name
// contains "tablet" in any case. Neither source hides the other, and an empty or unset variable
// leaves the decision to the style name.
void tst_ThemeRules::tabletStyle_data()
{
    QTest::addColumn<bool>("variableSet");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<bool>("expected");

    const QString plastique = QStringLiteral("ZelPlastique");
    QTest::newRow("unset, default style") << false << QByteArray() << plastique << false;
    QTest::newRow("unset, style name") << false << QByteArray() << QStringLiteral("ZelTablet") << true;
    QTest::newRow("lower case") << true << QByteArray("tablet") << plastique << true;
    QTest::newRow("upper case") << true << QByteArray("TABLET") << plastique << true;
    QTest::newRow("inside a longer name") << true << QByteArray("ZelTaBlEtDark") << plastique << true;
    QTest::newRow("variable wins over style name") << true << QByteArray("zeltablet") << QStringLiteral("Fusion") << true;
    QTest::newRow("variable does not mask style name") << true << QByteArray("Fusion") << QStringLiteral("zeltablet") << true;
    QTest::newRow("neither") << true << QByteArray("Fusion") << plastique << false;
    // The whole word is needed: "Tablt" lacks a letter in the middle and "Table" lacks the last
    // one.
    QTest::newRow("near miss") << true << QByteArray("Tablt") << QStringLiteral("Table") << false;
    QTest::newRow("empty, style name has it") << true << QByteArray() << QStringLiteral("ZelTablet") << true;
    QTest::newRow("empty, style name lacks it") << true << QByteArray() << plastique << false;
    QTest::newRow("empty style name") << false << QByteArray() << QString() << false;
    // Bytes that are not UTF-8 (nor, for the most part, anything else): the
    // word counts where its letters stand as they are, and nowhere else,
    // whichever 8-bit encoding the locale has.
    QTest::newRow("invalid bytes around the word") << true << QByteArray("\xff\xfeTablet\x80") << plastique << true;
    // 0xc3 announces a two-byte UTF-8 sequence, but "T" cannot continue one. A decoder that
    // swallowed the "T" along with it would lose the word.
    QTest::newRow("lone lead byte before the word") << true << QByteArray("\xc3Tablet") << plastique << true;
    QTest::newRow("invalid byte inside the word") << true << QByteArray("Tab\xffLet") << plastique << false;
    // Decoded without a check for overlong forms, 0xc1 0x94 would give 0x54, the letter "T". The
    // literal is split because a hex escape runs on through hex digits, and "ab" would otherwise
    // become part of it.
    QTest::newRow("overlong encoding of a letter") << true << QByteArray("\xc1\x94" "ablet") << plastique << false;
    // 0xe1 is an accented "a" in Latin-1 and must not pass for the plain letter. The split keeps
    // the "b" out of the hex escape.
    QTest::newRow("accented letter in the word") << true << QByteArray("T\xe1" "blet") << plastique << false;
    QTest::newRow("invalid bytes only, style name has it")
        << true << QByteArray("\xff\xfe\xfd") << QStringLiteral("ZelTablet") << true;
}

void tst_ThemeRules::tabletStyle()
{
    QFETCH(bool, variableSet);
    QFETCH(QByteArray, variable);
    QFETCH(QString, styleName);
    QFETCH(bool, expected);

    // Sets or unsets QT_STYLE_OVERRIDE for this row; the next line checks that an empty value
    // still counts as set, or the "empty" rows would only repeat the "unset" ones.
    const StyleOverride override(variableSet, variable);
    QCOMPARE(qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"), variableSet);
    theme->styleName = styleName;
    QCOMPARE(theme->isInTabletStyle(), expected);

    // The hints that depend on it ask again at every query.
    const BaseTheme base;
    // Shortcuts in context menus are the plain opposite of the tablet style. The drag time is
    // compared with the stored figure as it is, because times, unlike distances, are not scaled to
    // the screen.
    QCOMPARE(theme->themeHint(QPlatformTheme::ShowShortcutsInContextMenus), QVariant(!expected));
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragTime),
             expected ? QVariant(theme->tabletStartDragTime) : base.themeHint(QPlatformTheme::StartDragTime));
}

// Goes from desktop to tablet and back on one theme object, so a style or distance kept from an
// earlier load would show.
void tst_ThemeRules::tabletStyleFollowsReload()
{
    const BaseTheme base;
    QCOMPARE(theme->styleName, QStringLiteral("ZelPlastique"));
    QVERIFY(!theme->isInTabletStyle());
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragDistance), base.themeHint(QPlatformTheme::StartDragDistance));

    writeStyle("ZelTablet");
    theme->loadSettings();
    QCOMPARE(theme->styleName, QStringLiteral("ZelTablet"));
    QVERIFY(theme->isInTabletStyle());
    // Offscreen screens report 100 dpi.
    QCOMPARE(QGuiApplication::primaryScreen()->physicalDotsPerInch(), 100.0);
    // Distances are scaled by dpi / 96, so the stored 24 becomes 24 * 100 / 96 = 25.
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragDistance), QVariant(25));

    writeStyle("Fusion");
    theme->loadSettings();
    QVERIFY(!theme->isInTabletStyle());
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragDistance), base.themeHint(QPlatformTheme::StartDragDistance));
}

// Crosses the four screen kinds with three stored distances, twelve rows in all.
void tst_ThemeRules::distanceWithoutUsableResolution_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("stored");
    const int intMax = std::numeric_limits<int>::max();
    const struct {
        ScreenKind kind;
        const char *name;
    } kinds[] = {
        {NoScreen, "no screen"},
        {ZeroDpi, "zero dpi"},
        {InfiniteDpi, "no physical size"},
        {UndefinedDpi, "nothing known"},
    };
    for (const auto &entry : kinds) {
        // The values catch different slips in the arithmetic: 24 times a zero resolution would
        // shrink to 0, 0 times infinity is NaN, and the largest int leaves no room for any scaling
        // up.
        for (int stored : {24, 0, intMax})
            QTest::addRow("%s, %d", entry.name, stored) << int(entry.kind) << stored;
    }
}

void tst_ThemeRules::distanceWithoutUsableResolution()
{
    QFETCH(int, kind);
    QFETCH(int, stored);
    // Without a tablet style the drag and double-click hints would come from the base theme and
    // the stored distances would not be used at all.
    theme->styleName = QStringLiteral("ZelTablet");
    theme->tabletStartDragDistance = stored;
    theme->tabletMouseDoubleClickDistance = stored;

    // Has to live until the last check below, since the theme is asked while the screen is in
    // place. The braces matter: with parentheses the line would declare a function.
    const PrimaryScreen screen{ScreenKind(kind)};
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Checks the fixture first, so that a Qt that reports something else fails here and not in the
    // theme's answers. Infinity and NaN need their own tests, as NaN equals nothing, itself
    // included.
    switch (kind) {
    case NoScreen:
        QVERIFY(!primary);
        break;
    case ZeroDpi:
        QVERIFY(primary);
        QCOMPARE(primary->physicalDotsPerInch(), 0.0);
        break;
    case InfiniteDpi:
        QVERIFY(primary);
        QVERIFY(qIsInf(primary->physicalDotsPerInch()));
        break;
    case UndefinedDpi:
        QVERIFY(primary);
        QVERIFY(qIsNaN(primary->physicalDotsPerInch()));
        break;
    }

    // With no finite, positive resolution to scale by, all three distances come back exactly as
    // stored.
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragDistance), QVariant(stored));
    QCOMPARE(theme->themeHint(QPlatformTheme::MouseDoubleClickDistance), QVariant(stored));
    QCOMPARE(theme->themeHint(QPlatformTheme::TouchDoubleTapDistance), QVariant(stored));
}

void tst_ThemeRules::iconThemeName_data()
{
    // Qt's icon loader knows a theme by the index file in its folder under one
    // of the search paths, its resources' ":/icons" included.
    const QString fallback = QStringLiteral("hicolor");
    QTest::addColumn<QByteArray>("themeFileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("answer");
    QTest::newRow("installed nowhere") << QByteArray() << QStringLiteral("zeltest-absent") << QStringList() << fallback;
    QTest::newRow("in the data home") << QByteArray() << QStringLiteral("zeltest-home")
                                      << QStringList{QStringLiteral(".local/share/icons/zeltest-home/index.theme")}
                                      << QStringLiteral("zeltest-home");
    QTest::newRow("in ~/.icons") << QByteArray() << QStringLiteral("zeltest-dot")
                                 << QStringList{QStringLiteral(".icons/zeltest-dot/index.theme")}
                                 << QStringLiteral("zeltest-dot");
    // No file is written for this row; the theme's index has to be among the resources built into
    // the test.
    QTest::newRow("in the resources") << QByteArray() << QStringLiteral("zeltest-resource") << QStringList()
                                      << QStringLiteral("zeltest-resource");
    // The folder exists and holds a file, but without index.theme it does not count as a theme, so
    // the fallback is answered.
    QTest::newRow("folder without an index") << QByteArray() << QStringLiteral("zeltest-bare")
                                             << QStringList{QStringLiteral(".local/share/icons/zeltest-bare/16x16/a.png")}
                                             << fallback;
    QTest::newRow("index of another theme") << QByteArray() << QStringLiteral("zeltest-absent")
                                            << QStringList{QStringLiteral(".local/share/icons/zeltest-other/index.theme")}
                                            << fallback;
    // QByteArray("") is empty but not null, so a theme file with an empty name is written, while
    // the null QByteArray() of other rows means no theme file. An empty configured name is
    // answered as empty, not replaced by the fallback.
    QTest::newRow("empty name in the theme file") << QByteArray("") << QString() << QStringList() << QString();
    QTest::newRow("named in the theme file") << QByteArray("zeltest-home")
                                             << QStringLiteral("zeltest-home")
                                             << QStringList{QStringLiteral(".local/share/icons/zeltest-home/index.theme")}
                                             << QStringLiteral("zeltest-home");
}

// The name reaches the theme by one of two ways, the theme file or the ZEL_ICON_THEME variable.
// The icon files must be on disk before loadSettings(), because that is when the theme looks for
// them.
void tst_ThemeRules::iconThemeName()
{
    QFETCH(QByteArray, themeFileName);
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    QFETCH(QString, answer);
    // Each listed path gets the same index text, even the .png one; only the path decides whether
    // a theme is found.
    for (const QString &file : qAsConst(files))
        QVERIFY(TestEnvironment::writeFile(file, "[Icon Theme]\nName=Test\nDirectories=\n"));
    // Tests for null and not for empty, which keeps the row with an empty name on the theme file's
    // side.
    if (!themeFileName.isNull())
        QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=" + themeFileName + "\n"));
    else
        qputenv("ZEL_ICON_THEME", name.toLocal8Bit());

    theme->loadSettings();
    // The record keeps the name as configured; Qt is told the theme it would search.
    QCOMPARE(theme->iconThemeName, name);
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), answer);
}

// The search for the configured theme is made at load time and its result kept, in contrast to the
// application's icon folders, which are looked up at each query.
void tst_ThemeRules::iconThemeFollowsLoads()
{
    const QString name = QStringLiteral("zeltest-later");
    const QString index = QStringLiteral(".local/share/icons/zeltest-later/index.theme");
    qputenv("ZEL_ICON_THEME", name.toLocal8Bit());
    theme->loadSettings();
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), QStringLiteral("hicolor"));

    // Found at the next load, not before.
    QVERIFY(TestEnvironment::writeFile(index, "[Icon Theme]\nName=Later\n"));
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), QStringLiteral("hicolor"));
    theme->loadSettings();
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), name);

    QVERIFY(TestEnvironment::removeFile(index));
    // Losing the theme leads back to the fallback, but iconThemeName keeps the configured name, so
    // a later load could find the theme again.
    theme->loadSettings();
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), QStringLiteral("hicolor"));
    QCOMPARE(theme->iconThemeName, name);
}

// Loads a series of palettes into one theme and compares each result with a palette built from
// nothing but the same lists. Any colour left over from an earlier load makes the two differ.
void tst_ThemeRules::paletteFollowsLoads()
{
    // Gives count distinct-looking colours that depend on the seed: seed 10 starts with #0a0a0a
    // and goes on with 15, 19, 27, which is #0f131b. The remainder by 256 keeps each channel
    // valid.
    const auto colors = [](int count, int seed) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << QColor((seed + 5 * i) % 256, (seed + 9 * i) % 256, (seed + 17 * i) % 256).name();
        return list;
    };
    const int roles = QPalette::NColorRoles;
    using Lists = QVector<QStringList>;
    const Lists full{colors(roles, 10), colors(roles, 60), colors(roles, 110)};
    // Three entries more than there are colour roles, to show what surplus entries do; the next
    // list has too few entries and one group missing.
    const Lists other{colors(roles, 20), colors(roles + 3, 70), colors(roles, 120)};
    const Lists partial{colors(5, 30), QStringList(), colors(roles, 130)};
    const Lists withUnreadable{QStringList{QStringLiteral("no-such-colour")} + colors(roles - 1, 40),
                               colors(roles, 80), colors(roles, 140)};
    // The file changes size at every step, as QSettings needs to see a change.
    int step = 0;
    // Writes the whole settings file anew and reloads. The padding grows by one "x" per call, so
    // even the same lists loaded twice in a row give files of different size.
    const auto load = [&step, this](const Lists &lists) {
        ++step;
        QByteArray contents = "[Qt]\nstyle=ZelPlastique\npadding=" + QByteArray(step, 'x') + "\n";
        const char *const keys[] = {"Palette\\active", "Palette\\inactive", "Palette\\disabled"};
        for (int g = 0; g < 3; ++g) {
            // An empty list leaves its key out of the file altogether, so the theme meets a
            // missing group and not an empty one.
            if (!lists[g].isEmpty())
                contents += QByteArray(keys[g]) + '=' + lists[g].join(QLatin1String(", ")).toLatin1() + '\n';
        }
        QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), contents));
        theme->loadSettings();
    };
    const auto expected = [](const Lists &lists) { return paletteFromScratch(lists[0], lists[1], lists[2]); };

    load(full);
    QVERIFY(samePalette(theme->systemPalette, expected(full)));
    // Qt holds a copy of the theme's palette, which a later load must leave alone.
    const QPalette heldByQt = theme->systemPalette;

    // The order matters: the short list follows the long one, so that old colours would show in
    // its gaps, and the repeated full list checks a load that changes nothing. The first load was
    // step 1, so a failure at "step 3" means partial.
    const Lists sequence[] = {other, partial, full, full, withUnreadable, Lists{{}, {}, {}}, full};
    for (const Lists &lists : sequence) {
        load(lists);
        QVERIFY2(samePalette(theme->systemPalette, expected(lists)), qPrintable(QStringLiteral("step %1").arg(step)));
        QVERIFY(samePalette(heldByQt, expected(full)));
    }
}

QTEST_MAIN(tst_ThemeRules)
#include "tst_themerules.moc"
