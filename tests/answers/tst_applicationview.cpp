// What an application started under the theme is given: style hints, fonts,
// palettes, icons, key bindings and dialog-button shortcuts, read back through
// Qt's public API as well as from the theme Qt created.

#include "basetheme.h"
#include "loadedtheme.h"
#include "styleoverride.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QMetaEnum>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QToolTip>
#include <QtTest>
#include <qpa/qplatformdialoghelper.h>

namespace {

// Compares what the loaded theme answers directly with what an application sees through Qt's
// public calls, both against known values. The settings, theme file and icon folders are written
// into an isolated home before the application object exists, because Qt loads the theme while
// building that object. The theme is then fetched once and shared by the test functions, several
// of which take their rows from a function ending in _data. Where the theme is expected to add
// nothing of its own, a plain BaseTheme supplies the expected value.
QString root()
{
    return TestEnvironment::home();
}

QString applicationDirectory(const QString &word)
{
    return root() + QLatin1String("/app/") + word;
}

// Builds a settings value with one colour per palette role, in role order, each distinct so that a
// shifted or swapped role shows. With first = 0x10, role 0 gives #104080 and role 10 gives
// #1a408a. Looping to NColorRoles keeps the list complete in Qt versions with more roles.
QString paletteList(int first)
{
    QStringList colors;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        colors.append(QColor::fromRgb(first + role, 0x40, 0x80 + role).name());
    return colors.join(QLatin1String(", "));
}

// Folds Qt's separate on/off answers back into the bit mask that the theme's UiEffects hint uses,
// so the two can be compared as one number. Each table row pairs Qt's effect with the theme's bit
// for it.
int enabledEffects()
{
    static const struct {
        Qt::UIEffect effect;
        int bit;
    } effects[] = {
        {Qt::UI_General, QPlatformTheme::GeneralUiEffect},
        {Qt::UI_AnimateMenu, QPlatformTheme::AnimateMenuUiEffect},
        {Qt::UI_FadeMenu, QPlatformTheme::FadeMenuUiEffect},
        {Qt::UI_AnimateCombo, QPlatformTheme::AnimateComboUiEffect},
        {Qt::UI_AnimateTooltip, QPlatformTheme::AnimateTooltipUiEffect},
        {Qt::UI_FadeTooltip, QPlatformTheme::FadeTooltipUiEffect},
        {Qt::UI_AnimateToolBox, QPlatformTheme::AnimateToolBoxUiEffect},
    };
    int bits = 0;
    for (const auto &entry : effects) {
        if (QApplication::isEffectEnabled(entry.effect))
            bits |= entry.bit;
    }
    return bits;
}

// The public API through which an application meets each hint, where it has one.
QVariant applicationView(QPlatformTheme::ThemeHint hint)
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    // The result can differ in form from the theme's own answer to the same hint: StyleNames is a
    // list in the theme but a single name here. That is why the rows carry a separate expected
    // view.
    switch (hint) {
    case QPlatformTheme::CursorFlashTime:
        return hints->cursorFlashTime();
    case QPlatformTheme::MouseDoubleClickInterval:
        return hints->mouseDoubleClickInterval();
    case QPlatformTheme::StartDragDistance:
        return hints->startDragDistance();
    case QPlatformTheme::StartDragTime:
        return hints->startDragTime();
    case QPlatformTheme::ToolBarIconSize:
        return QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    case QPlatformTheme::SystemIconThemeName:
        return QIcon::themeName();
    case QPlatformTheme::SystemIconFallbackThemeName:
        return QIcon::fallbackThemeName();
    case QPlatformTheme::IconThemeSearchPaths:
        return QIcon::themeSearchPaths();
    case QPlatformTheme::IconFallbackSearchPaths:
        return QIcon::fallbackSearchPaths();
    case QPlatformTheme::StyleNames:
        return QApplication::style()->objectName();
    case QPlatformTheme::DialogButtonBoxButtonsHaveIcons:
        // styleHint() returns an int; the cast gives the variant the same type as the bool in the
        // test row.
        return bool(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    case QPlatformTheme::UiEffects:
        return enabledEffects();
    case QPlatformTheme::MouseDoubleClickDistance:
        return hints->mouseDoubleClickDistance();
    case QPlatformTheme::WheelScrollLines:
        return hints->wheelScrollLines();
    case QPlatformTheme::TouchDoubleTapDistance:
        return hints->touchDoubleTapDistance();
    case QPlatformTheme::ShowShortcutsInContextMenus:
        return hints->showShortcutsInContextMenus();
    default:
        // An invalid variant means that no public view is known for the hint. A row for such a
        // hint has to leave its expected view invalid too, as KeyboardScheme does.
        return QVariant();
    }
}

} // namespace

// QtTest runs the private slots as tests. A slot with a partner of the same name ending in _data
// runs once for each row that partner adds.
class tst_ApplicationView : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this static function before it constructs QApplication. Moving the work to
    // initTestCase would be too late, since the theme would already have been asked for fonts,
    // palette and style.
    static void initMain()
    {
        // Comes first, since the files and folders below are placed in the isolated home.
        TestEnvironment::isolate();
        // Values unlike every default, so that each one shows where it came from.
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                   "[Qt]\n"
                                   "style=Windows\n"
                                   "font=\"Noto Sans,13,-1,5,50,0,0,0,0,0\"\n"
                                   "fixedFont=\"Noto Mono,11,-1,5,50,0,0,0,0,0\"\n"
                                   "doubleClickInterval=321\n"
                                   "cursorFlashTime=777\n"
                                   "wheelScrollLines=5\n"
                                   "GUIEffects=general, animatemenu, fadetooltip\n"
                                   "Palette\\active=" + paletteList(0x10).toLatin1() + "\n"
                                   "tablet\\startDragTime=1200\n"
                                   "tablet\\startDragDistance=30\n"
                                   "tablet\\mouseDoubleClickDistance=40\n");
        TestEnvironment::writeFile(TestEnvironment::themeFilePath(),
                                   "[Variables]\nIconTheme=zel-test-icons\nIconSize=30\n");

        // The generic part of the icon search path becomes known: the data home's
        // folder only. The named icon theme is installed there, so Qt is told its
        // name (a theme installed nowhere is answered with the fallback).
        TestEnvironment::writeFile(QStringLiteral(".local/share/icons/zel-test-icons/index.theme"),
                                   "[Icon Theme]\nName=Test\nDirectories=\n");
        // Replaces the system's data folders, so that icon folders installed on the machine
        // running the test do not enter the expected search path.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root() + QLatin1String("/data")));

        // The application's own folders under /usr/share, reached in our tree.
        QDir().mkpath(applicationDirectory(QStringLiteral("icons")));
        QDir().mkpath(applicationDirectory(QStringLiteral("pics")));
        // A folder formed as /usr/share/ plus the application name then climbs back to the root
        // and down into the test home. With a home of /tmp/x, /usr/share/../../tmp/x/app/icons/
        // resolves to /tmp/x/app/icons/. This relies on root() being an absolute path.
        QCoreApplication::setApplicationName(QLatin1String("../..") + root() + QLatin1String("/app"));
    }

private Q_SLOTS:
    void initTestCase();
    void hints_data();
    void hints();
    void fonts_data();
    void fonts();
    void applicationFonts();
    void palettes();
    void zoomInBindings();
    void otherBindings_data();
    void otherBindings();
    void buttonShortcuts_data();
    void buttonShortcuts();
    void helpButtonAnswersToHelpKey();

private:
    // Set by initTestCase and not deleted here. QtTest skips the test functions when initTestCase
    // fails, so they use the pointer without a null check.
    ZelPlatformTheme *theme = nullptr;
};

void tst_ApplicationView::initTestCase()
{
    theme = loadedTheme();
    QVERIFY(theme);
    // The tablet distances below are those of the offscreen screen's resolution.
    QVERIFY(QGuiApplication::primaryScreen());
    // The expected distances 31 and 41 hold only at this resolution; checking it here makes a
    // different screen fail once, with a clear cause, instead of in several hint rows.
    QCOMPARE(QGuiApplication::primaryScreen()->physicalDotsPerInch(), 100.0);
}

void tst_ApplicationView::hints_data()
{
    // "expected" is the theme's direct answer and "seen" is what the public API returns. They are
    // separate columns because Qt may extend or reshape an answer on the way to the application.
    QTest::addColumn<int>("hint");
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("seen");

    // Supplies the values for hints that the theme is expected to pass on unchanged. They are read
    // at run time, so the rows do not depend on the defaults of one Qt version.
    const BaseTheme base;
    const auto baseAnswer = [&base](QPlatformTheme::ThemeHint hint) { return base.themeHint(hint); };
    // Left invalid on purpose: as the expected view it tells hints() to stop after checking the
    // theme's answer.
    const QVariant none;
    // The application's folder is named as the rule forms it, with ".." taken out
    // and the closing separator kept.
    const QStringList iconPaths{root() + QLatin1String("/.local/share/icons"), applicationDirectory(QStringLiteral("icons/"))};
    // Qt's generic list holds the system's pixmaps folder where there is one.
    QStringList fallbackPaths;
    if (QFileInfo(QStringLiteral("/usr/share/pixmaps")).isDir())
        fallbackPaths.append(QStringLiteral("/usr/share/pixmaps"));
    // Comes after the system folder because the lists are compared in order, not as sets.
    fallbackPaths.append(applicationDirectory(QStringLiteral("pics/")));

    // At 100 dpi the stored 30 and 40 become 31 and 41 (31.25 and 41.67 truncated).
    QTest::newRow("CursorFlashTime") << int(QPlatformTheme::CursorFlashTime) << false << QVariant(777) << QVariant(777);
    QTest::newRow("MouseDoubleClickInterval") << int(QPlatformTheme::MouseDoubleClickInterval) << false << QVariant(321) << QVariant(321);
    // The settings file does hold a tablet distance of 30, so getting the generic answer here
    // shows that the stored tablet value has no effect outside tablet mode. The StartDragTime and
    // MouseDoubleClickDistance rows do the same.
    QTest::newRow("StartDragDistance") << int(QPlatformTheme::StartDragDistance) << false
                                       << baseAnswer(QPlatformTheme::StartDragDistance) << baseAnswer(QPlatformTheme::StartDragDistance);
    // The stored distance is scaled by 100 / 96: 30 * 100 / 96 = 31.25, cut to 31. Rounding would
    // not show up here, but it would in the double-click rows, where 41.67 would become 42.
    QTest::newRow("StartDragDistance tablet") << int(QPlatformTheme::StartDragDistance) << true << QVariant(31) << QVariant(31);
    QTest::newRow("StartDragTime") << int(QPlatformTheme::StartDragTime) << false
                                   << baseAnswer(QPlatformTheme::StartDragTime) << baseAnswer(QPlatformTheme::StartDragTime);
    // A time is not scaled by the resolution, so the stored 1200 comes back as it is.
    QTest::newRow("StartDragTime tablet") << int(QPlatformTheme::StartDragTime) << true << QVariant(1200) << QVariant(1200);
    QTest::newRow("ToolBarIconSize") << int(QPlatformTheme::ToolBarIconSize) << false << QVariant(30) << QVariant(30);
    QTest::newRow("SystemIconThemeName") << int(QPlatformTheme::SystemIconThemeName) << false
                                         << QVariant(QStringLiteral("zel-test-icons")) << QVariant(QStringLiteral("zel-test-icons"));
    // Qt adds its resource folder :/icons to the theme's list, so the public view is one entry
    // longer than the theme's answer.
    QTest::newRow("IconThemeSearchPaths") << int(QPlatformTheme::IconThemeSearchPaths) << false << QVariant(iconPaths)
                                          << QVariant(iconPaths + QStringList{QStringLiteral(":/icons")});
    // The style from the settings file leads the list, ahead of the two fallbacks. The application
    // ends up with one style, whose object name is in lower case.
    QTest::newRow("StyleNames") << int(QPlatformTheme::StyleNames) << false
                                << QVariant(QStringList{QStringLiteral("Windows"), QStringLiteral("Plastique"), QStringLiteral("Fusion")})
                                << QVariant(QStringLiteral("windows"));
    QTest::newRow("DialogButtonBoxButtonsHaveIcons") << int(QPlatformTheme::DialogButtonBoxButtonsHaveIcons) << false
                                                     << QVariant(false) << QVariant(false);
    QTest::newRow("KeyboardScheme") << int(QPlatformTheme::KeyboardScheme) << false
                                    << QVariant(int(QPlatformTheme::KdeKeyboardScheme)) << none;
    // The three effects named in the settings file: general 0x01, animatemenu 0x02 and fadetooltip
    // 0x20 make 0x23. The general bit matters for the public view, because Qt reports no effect as
    // enabled without it.
    QTest::newRow("UiEffects") << int(QPlatformTheme::UiEffects) << false << QVariant(0x23) << QVariant(0x23);
    QTest::newRow("MouseDoubleClickDistance") << int(QPlatformTheme::MouseDoubleClickDistance) << false
                                              << baseAnswer(QPlatformTheme::MouseDoubleClickDistance)
                                              << baseAnswer(QPlatformTheme::MouseDoubleClickDistance);
    QTest::newRow("MouseDoubleClickDistance tablet") << int(QPlatformTheme::MouseDoubleClickDistance) << true
                                                     << QVariant(41) << QVariant(41);
    QTest::newRow("WheelScrollLines") << int(QPlatformTheme::WheelScrollLines) << false << QVariant(5) << QVariant(5);
    // Unlike the mouse distance above, this one is 41 with and without tablet mode.
    QTest::newRow("TouchDoubleTapDistance") << int(QPlatformTheme::TouchDoubleTapDistance) << false << QVariant(41) << QVariant(41);
    QTest::newRow("TouchDoubleTapDistance tablet") << int(QPlatformTheme::TouchDoubleTapDistance) << true << QVariant(41) << QVariant(41);
    QTest::newRow("ShowShortcutsInContextMenus") << int(QPlatformTheme::ShowShortcutsInContextMenus) << false
                                                 << QVariant(true) << QVariant(true);
    QTest::newRow("ShowShortcutsInContextMenus tablet") << int(QPlatformTheme::ShowShortcutsInContextMenus) << true
                                                        << QVariant(false) << QVariant(false);
    QTest::newRow("IconFallbackSearchPaths") << int(QPlatformTheme::IconFallbackSearchPaths) << false
                                             << QVariant(fallbackPaths) << QVariant(fallbackPaths);
    // A hint the theme leaves to the generic Unix theme.
    QTest::newRow("SystemIconFallbackThemeName") << int(QPlatformTheme::SystemIconFallbackThemeName) << false
                                                 << QVariant(QStringLiteral("hicolor")) << QVariant(QStringLiteral("hicolor"));
}

void tst_ApplicationView::hints()
{
    QFETCH(int, hint);
    QFETCH(bool, tablet);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, seen);

    // Stays in scope to the end of the function, so that the theme's answer and the public view
    // are both read in the same mode.
    const TabletOverride override(tablet);
    const auto themeHint = QPlatformTheme::ThemeHint(hint);
    const QVariant answer = theme->themeHint(themeHint);
    // Types are compared first because comparing two variants may convert between them: an int 1
    // could otherwise pass for true.
    QCOMPARE(answer.userType(), expected.userType());
    // Comparing as string lists first makes a failure name the index and the text that differ,
    // which the variant comparison below does not.
    if (expected.userType() == QMetaType::QStringList)
        QCOMPARE(answer.toStringList(), expected.toStringList());
    QCOMPARE(answer, expected);
    if (!seen.isValid())
        return;
    // The theme was loaded before the override was set, so a tablet row can pass only if Qt asks
    // the theme again at the time of the call.
    const QVariant view = applicationView(themeHint);
    if (seen.userType() == QMetaType::QStringList)
        QCOMPARE(view.toStringList(), seen.toStringList());
    QCOMPARE(view, seen);
}

void tst_ApplicationView::fonts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");

    // These values index the answers array in fonts(), so the two must keep the same order.
    enum { System, Small, Fixed, Base };
    // Walking all font types, not just the three with a font of their own, also covers the types
    // left to the generic theme.
    for (int type = 0; type < QPlatformTheme::NFonts; ++type) {
        int expected = Base;
        if (type == QPlatformTheme::SystemFont)
            expected = System;
        else if (type == QPlatformTheme::SmallFont || type == QPlatformTheme::MiniFont)
            expected = Small;
        else if (type == QPlatformTheme::FixedFont)
            expected = Fixed;
        QTest::addRow("font %d", type) << type << expected;
    }
}

void tst_ApplicationView::fonts()
{
    QFETCH(int, type);
    QFETCH(int, expected);

    const BaseTheme base;
    // The comparison is between pointers, not font values: the theme has to return its own member,
    // and an equal copy would fail. In the last slot a null from the generic theme is a valid
    // expectation, which the theme then has to match.
    const QFont *const answers[] = {&theme->systemFont, &theme->smallFont, &theme->fixedFont,
                                    base.font(QPlatformTheme::Font(type))};
    QCOMPARE(theme->font(QPlatformTheme::Font(type)), answers[expected]);
}

void tst_ApplicationView::applicationFonts()
{
    // As this Qt writes the descriptions of the settings file (Qt 6 has more fields).
    const auto described = [](const char *description) {
        QFont font;
        font.fromString(QLatin1String(description));
        return font.toString();
    };
    QCOMPARE(theme->systemFont.toString(), described("Noto Sans,13,-1,5,50,0,0,0,0,0"));
    QCOMPARE(theme->fixedFont.toString(), described("Noto Mono,11,-1,5,50,0,0,0,0,0"));
    // The settings file has no small font. The expected one takes the system font's family and the
    // size 8 instead of 13.
    QCOMPARE(theme->smallFont.toString(), described("Noto Sans,8,-1,5,50,0,0,0,0,0"));

    QCOMPARE(QGuiApplication::font().toString(), theme->systemFont.toString());
    QCOMPARE(QFontDatabase::systemFont(QFontDatabase::GeneralFont).toString(), theme->systemFont.toString());
    QCOMPARE(QFontDatabase::systemFont(QFontDatabase::FixedFont).toString(), theme->fixedFont.toString());
    QCOMPARE(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).toString(), theme->smallFont.toString());
    // An unregistered class name would get the application's default font, at size 13, so finding
    // size 8 shows that the small font was really registered for this class.
    QCOMPARE(QApplication::font("QSmallFont").toString(), theme->smallFont.toString());
    QCOMPARE(QApplication::font("QMiniFont").toString(), theme->smallFont.toString());
}

void tst_ApplicationView::palettes()
{
    // Each palette type has to return the address of the same member, so class palettes cannot
    // drift from the system palette.
    for (int type = 0; type < QPlatformTheme::NPalettes; ++type)
        QCOMPARE(theme->palette(QPlatformTheme::Palette(type)), &theme->systemPalette);

    // Role 0 is the first colour of the list written in initMain. The next line checks role 10,
    // where both red and blue have moved on by ten: 0x1a, 0x40, 0x8a.
    QCOMPARE(theme->systemPalette.color(QPalette::Active, QPalette::WindowText), QColor(0x10, 0x40, 0x80));
    QCOMPARE(theme->systemPalette.color(QPalette::Active, QPalette::Window), QColor(0x10 + QPalette::Window, 0x40, 0x80 + QPalette::Window));
    QCOMPARE(QGuiApplication::palette(), theme->systemPalette);
    QCOMPARE(QToolTip::palette(), theme->systemPalette);
    QCOMPARE(QApplication::palette("QMenu"), theme->systemPalette);
}

void tst_ApplicationView::zoomInBindings()
{
    // Order counts in this comparison: Ctrl++ has to stay ahead of Ctrl+=, since the first binding
    // is the primary one.
    const QList<QKeySequence> expected{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    QCOMPARE(QKeySequence::keyBindings(QKeySequence::ZoomIn), expected);
    QCOMPARE(theme->keyBindings(QKeySequence::ZoomIn), expected);
    // The first is the one a sequence made from the standard key takes.
    QCOMPARE(QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // The opposite key keeps its single binding, so the additional one belongs to zooming in
    // alone.
    QCOMPARE(QKeySequence::keyBindings(QKeySequence::ZoomOut), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)});
}

void tst_ApplicationView::otherBindings_data()
{
    QTest::addColumn<int>("key");
    // The rows come from Qt's own meta-enum, so standard keys that a newer Qt adds are tested
    // without a change here.
    const QMetaEnum keys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < keys.keyCount(); ++i) {
        // ZoomIn is left out because its bindings are checked against a fixed list in
        // zoomInBindings(); the other keys are expected to match the generic table.
        if (keys.value(i) != QKeySequence::ZoomIn)
            QTest::newRow(keys.key(i)) << keys.value(i);
    }
}

void tst_ApplicationView::otherBindings()
{
    QFETCH(int, key);
    const auto standardKey = QKeySequence::StandardKey(key);
    // Qt filters its table by the keyboard scheme of the application's theme,
    // whichever theme asks; this application's theme is ours.
    const QList<QKeySequence> table = BaseTheme().keyBindings(standardKey);
    // An empty list counts as a match too, as for a standard key that has no binding in this
    // scheme.
    QCOMPARE(theme->keyBindings(standardKey), table);
    QCOMPARE(QKeySequence::keyBindings(standardKey), table);

    // Sequences that only the desktop scheme has show that it is the one in force.
    if (standardKey == QKeySequence::FullScreen)
        QCOMPARE(table, (QList<QKeySequence>{QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}));
    if (standardKey == QKeySequence::Replace)
        QCOMPARE(table, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_R)});
}

void tst_ApplicationView::buttonShortcuts_data()
{
    QTest::addColumn<int>("button");
    // NoButton is zero, which doubling from FirstButton cannot reach, so it needs a row of its
    // own.
    QTest::addRow("NoButton") << int(QPlatformDialogHelper::NoButton);
    // Button values are single bits, so shifting left by one steps from each button to the next
    // until LastButton has been included.
    for (int button = QPlatformDialogHelper::FirstButton; button <= QPlatformDialogHelper::LastButton; button <<= 1)
        QTest::addRow("button 0x%x", button) << button;
}

void tst_ApplicationView::buttonShortcuts()
{
    QFETCH(int, button);
    const QKeySequence shortcut = theme->standardButtonShortcut(button);
    if (button == QPlatformDialogHelper::Help) {
        // Checked first so that a missing shortcut is reported as such, before the comparisons
        // with the help key.
        QVERIFY(!shortcut.isEmpty());
        QCOMPARE(shortcut, QKeySequence::keyBindings(QKeySequence::HelpContents).constFirst());
        QCOMPARE(shortcut, QKeySequence(Qt::Key_F1));
    } else {
        // On failure the message shows which shortcut the button was given, which the bare
        // condition would not.
        QVERIFY2(shortcut.isEmpty(), qPrintable(shortcut.toString()));
    }
}

void tst_ApplicationView::helpButtonAnswersToHelpKey()
{
    // Cancel and Close both have the reject role, so a key that reached either of them would show
    // up in the rejected signal counted below.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Help);
    QCOMPARE(box.button(QDialogButtonBox::Help)->shortcut(), QKeySequence(QKeySequence::HelpContents));
    QVERIFY(box.button(QDialogButtonBox::Ok)->shortcut().isEmpty());
    QVERIFY(box.button(QDialogButtonBox::Cancel)->shortcut().isEmpty());
    QVERIFY(box.button(QDialogButtonBox::Close)->shortcut().isEmpty());

    QSignalSpy helpRequested(&box, &QDialogButtonBox::helpRequested);
    QSignalSpy rejected(&box, &QDialogButtonBox::rejected);
    box.show();
    // Qt triggers a shortcut only in the active window, so a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // The key goes to the box and not to the Help button, so only the button's shortcut can lead
    // to the click.
    QTest::keyClick(&box, Qt::Key_F1);
    QTRY_COMPARE(helpRequested.count(), 1);
    // The count is read after helpRequested has arrived, and zero shows that F1 pressed no
    // rejecting button as well.
    QCOMPARE(rejected.count(), 0);
}

// QTEST_MAIN builds a full QApplication, which the style, tool tip and button box checks need; a
// guiless or core application would not do.
QTEST_MAIN(tst_ApplicationView)
#include "tst_applicationview.moc"
