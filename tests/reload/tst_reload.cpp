// A reload re-reads every source from scratch and hands the style and font to
// the application; a QGuiApplication never reloads. The theme is constructed
// directly so the test can drive loads and reloads itself.

#include "testenvironment.h"
#include "testqt.h"
#include "zelplatformtheme.h"

#include <QDesktopServices>
#include <QProcess>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <QtWidgets/private/qapplication_p.h>

#ifdef ZEL_GUI_APPLICATION
#include <QGuiApplication>
#else
#include <QApplication>
#endif

namespace {

// Receives the URLs that QDesktopServices would otherwise open. The handler is registered by the
// slot's name as a string, so renaming open breaks deletedBeforeDeferredSetUp at run time, not at
// compile time.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// Picks the one thing the application sets for itself before the reload in
// ownChoiceSurvivesReload. Nothing is the control row, where style, fonts and effects must all
// follow the theme.
enum OwnChoice { Nothing, ProxyStyle, GeneralFont, ClassFont, SmallFont, Effects };

#ifndef ZEL_GUI_APPLICATION
// What Qt hands an application from its theme at start-up. Qt's own theme
// here is the generic one, so the test plays that part for the theme it made.
void adopt(const ZelPlatformTheme &theme)
{
    // The order matters: a new style makes Qt take the class fonts from its own theme again, and a
    // font set without a class name clears the class fonts. The two class fonts therefore come
    // last.
    QApplication::setStyle(theme.styleName);
    QApplication::setFont(theme.systemFont);
    QApplication::setFont(theme.smallFont, "QSmallFont");
    QApplication::setFont(theme.smallFont, "QMiniFont");
    // The private member holds the effects as one bit set, so the assignment also clears bits the
    // theme lacks. Tests can then compare the whole value with theme.uiEffects.
    QApplicationPrivate::enabledAnimations = theme.uiEffects;
}

// A style a person named on the command line or in QT_STYLE_OVERRIDE only
// exists from the application's start: these run in a process of their own.
int runOverrideChild(int argc, char *argv[])
{
    // The value is the style to put in QT_STYLE_OVERRIDE, or "-" when the style comes from the
    // -style argument and the variable must stay unset.
    const QByteArray override = qgetenv("ZEL_RELOAD_OVERRIDE_CHILD");
    // Isolation clears QT_STYLE_OVERRIDE, so it has to come before the variable is set again, and
    // both have to come before the QApplication, which reads it as it starts.
    TestEnvironment::isolate();
    if (override != "-")
        qputenv("QT_STYLE_OVERRIDE", override);
    // The settings name Fusion while the person names Windows. Finding "windows" below can
    // therefore not be the settings at work.
    TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\n");
    QApplication app(argc, argv);
    ZelPlatformTheme theme;
    // Kept as a raw pointer to compare identity after the reload: a new Windows style in its place
    // would count as a replacement too.
    QStyle *chosen = QApplication::style();
    if (chosen->objectName() != QLatin1String("windows")) {
        qCritical("the override did not take: %s", qPrintable(chosen->objectName()));
        // The exit code is the child's verdict: the parent expects 0 and shows what qCritical
        // wrote to standard error.
        return 1;
    }
    // Only the font is handed over, not the style: the style in use remains the person's, while
    // the font is the theme's own and so free to follow the reload.
    QApplication::setFont(theme.systemFont);
    TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                               "[Qt]\nstyle=Fusion-ZelTablet\nfont=\"DejaVu Serif,13,-1,5,50,0,0,0,0,0\"\n");
    theme.reloadSettings();
    // The pointer is compared first. If the style was replaced, the old object may be gone, and
    // the short circuit keeps chosen from being dereferenced.
    if (QApplication::style() != chosen || chosen->objectName() != QLatin1String("windows")) {
        qCritical("the reload replaced the person's style with %s", qPrintable(QApplication::style()->objectName()));
        return 1;
    }
    // The settings name a tablet style, but the style in use is not one.
    if (theme.isInTabletStyle()) {
        qCritical("tablet style claimed for the person's style");
        return 1;
    }
    // What the person did not choose follows the desktop all the same.
    if (QApplication::font().family() != QLatin1String("DejaVu Serif")) {
        qCritical("the font did not follow: %s", qPrintable(QApplication::font().toString()));
        return 1;
    }
    return 0;
}
#endif

} // namespace

// Lets the enum travel through a QVariant, which the test data table needs for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(OwnChoice)

class tst_Reload : public QObject
{
    Q_OBJECT

public:
    // Static because both main functions call it before an application object or a test object
    // exists. The isolated environment and the first files must be in place by the time Qt starts.
    static void initMain()
    {
        TestEnvironment::isolate();
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), firstSettings);
        TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=first\nIconSize=16\n");
        TestEnvironment::writeFile(TestEnvironment::paletteFilePath(), "[Variables]\nColorScheme=first.colors\n");
    }

    static const QByteArray firstSettings;

private Q_SLOTS:
    void init();
    void reloadRereadsEverything();
    void fontDescriptionParsedIntoPreviousFont();
    void unknownStyleLeavesApplicationStyle();
    void reloadComparesWhatItReads_data();
    void reloadComparesWhatItReads();
    void strutAppliedAtStartOnly();
    void highDpiPixmapsNeverSwitchedOff();
    void deletedBeforeDeferredSetUp();
    void ownChoiceSurvivesReload_data();
    void ownChoiceSurvivesReload();
    void personsStyleSurvivesReload_data();
    void personsStyleSurvivesReload();
};

// Many of these keys are missing from the files that tests write later, which exposes values left
// over from an earlier load. For example, startDragTime=700 must read 1500 once the tablet group
// is gone. Weight 75 and the 1 after it make the font bold and italic.
const QByteArray tst_Reload::firstSettings =
    "[Qt]\nstyle=Windows\nfont=\"DejaVu Sans,14,-1,5,75,1,0,0,0,0\"\nglobalStrut\\width=4\nglobalStrut\\height=5\n"
    "doubleClickInterval=300\nGUIEffects=general\nPalette\\active=#102030\n[Qt/tablet]\nstartDragTime=700\n"
    "[Qt/fileDialog]\nuseNative=true\n";

// QtTest runs this before each test function and each data row, so files changed or removed by one
// do not reach the next. It restores files only: the application's style, fonts and effects carry
// over, which is why tests call adopt themselves.
void tst_Reload::init()
{
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), firstSettings));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=first\nIconSize=16\n"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::paletteFilePath(), "[Variables]\nColorScheme=first.colors\n"));
}

void tst_Reload::reloadRereadsEverything()
{
    ZelPlatformTheme theme;
    QCOMPARE(theme.styleName, QStringLiteral("Windows"));
    QCOMPARE(theme.iconThemeName, QStringLiteral("first"));
    const QSize strutAtStart = theme.globalStrut;
    QCOMPARE(strutAtStart, QSize(4, 5));
#ifndef ZEL_GUI_APPLICATION
    adopt(theme);
    // Remembered so that the check after the reload can show that the style really changed, and
    // was not Fusion from the start.
    const QString styleBefore = QApplication::style()->objectName();
#endif

    // Different sizes throughout: QSettings re-reads a file only when it changed.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Fusion\nglobalStrut\\width=40\nglobalStrut\\height=50\n"
                                       "cursorFlashTime=2000\nGUIEffects=fademenu, animatecombo\n"
                                       "[Qt/fileDialog]\nuseNative=false\n"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=second-theme\n"));
    // A missing file is a case of its own: what came from it must fall back to defaults, not stay
    // as last read.
    QVERIFY(TestEnvironment::removeFile(TestEnvironment::paletteFilePath()));
    theme.reloadSettings();

#ifdef ZEL_GUI_APPLICATION
    // Nothing is re-read for an application without widgets.
    QCOMPARE(theme.styleName, QStringLiteral("Windows"));
    QCOMPARE(theme.iconThemeName, QStringLiteral("first"));
    // The file now says false, so true can only be the value from the first load.
    QCOMPARE(theme.useNativeFileDialog, true);
    QCOMPARE(QCoreApplication::instance()->property("KDE_COLOR_SCHEME_PATH").toString(), QStringLiteral("first.colors"));
#else
    QCOMPARE(theme.styleName, QStringLiteral("Fusion"));
    // The new file has no font key, so the built-in font applies, not the bold italic DejaVu Sans
    // loaded before.
    QCOMPARE(theme.systemFont, QFont(QStringLiteral("Verdana"), 10));
    QCOMPARE(theme.smallFont.pointSize(), 8);
    QCOMPARE(theme.globalStrut, QSize(40, 50));
    // The first file set 300 and the new one has no such key, so Qt's own default is expected.
    QCOMPARE(theme.doubleClickInterval, QPlatformTheme::defaultThemeHint(QPlatformTheme::MouseDoubleClickInterval).toInt());
    QCOMPARE(theme.cursorFlashTime, 2000);
    // In Qt's effect flags fademenu is 0x4 and animatecombo is 0x8, together 0x0c. The general
    // flag, 0x1, was set by the first file and must not linger.
    QCOMPARE(theme.uiEffects, 0x0c);
    QCOMPARE(theme.tabletStartDragTime, 1500);
    QCOMPARE(theme.useNativeFileDialog, false);
    QCOMPARE(theme.iconThemeName, QStringLiteral("second-theme"));
    // The first theme file gave 16; the second has no IconSize, so the default of 22 returns.
    QCOMPARE(theme.toolBarIconSize, 22);
    QCOMPARE(theme.systemPalette, QPalette(QColor(0xdd, 0xdf, 0xe4)));
    // The property lives on the application and outlasts any one load, so the reload has to
    // overwrite first.colors with an empty string.
    QCOMPARE(QCoreApplication::instance()->property("KDE_COLOR_SCHEME_PATH"), QVariant(QString()));

    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QVERIFY(styleBefore != QApplication::style()->objectName());
    QCOMPARE(QApplication::font(), theme.systemFont);
    // Small and mini text keep the theme's font across the new application font.
    QCOMPARE(QApplication::font("QSmallFont"), theme.smallFont);
    QCOMPARE(QApplication::font("QMiniFont"), theme.smallFont);
#endif
}

void tst_Reload::fontDescriptionParsedIntoPreviousFont()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    ZelPlatformTheme theme;
    // Family, bold and italic all come from firstSettings; the reload below replaces the first and
    // must leave the other two.
    QCOMPARE(theme.systemFont.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(theme.systemFont.bold());
    QVERIFY(theme.systemFont.italic());

    // A short description names family and size only: the rest stays.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nfont=\"DejaVu Serif,11\"\n"));
    theme.reloadSettings();
    QCOMPARE(theme.systemFont.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(theme.systemFont.pointSize(), 11);
    QVERIFY(theme.systemFont.bold());
    QVERIFY(theme.systemFont.italic());
    QCOMPARE(theme.smallFont.pointSize(), 8);
    // The small font takes its weight from the system font, so the inherited bold has to show here
    // as well.
    QVERIFY(theme.smallFont.bold());

    // Without a font key the previous font is no longer the starting point: the result is plain
    // Verdana 10, and the bold kept by the last reload is dropped.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\n"));
    theme.reloadSettings();
    QCOMPARE(theme.systemFont, QFont(QStringLiteral("Verdana"), 10));
    QVERIFY(!theme.systemFont.bold());
#endif
}

void tst_Reload::unknownStyleLeavesApplicationStyle()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    ZelPlatformTheme theme;
    adopt(theme);
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\n"));
    // Moves the application to Fusion first, so that the two checks below show a style left in
    // place and not one restored from the start-up settings.
    theme.reloadSettings();
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=NoSuchStyle\nfont=\"DejaVu Serif,13,-1,5,50,0,0,0,0,0\"\n"));
    theme.reloadSettings();
    // The theme records the name it read even though no such style can be made; only the
    // application's style stays as it was. The font from the same file must still arrive, so a
    // failed style does not stop the rest of the reload.
    QCOMPARE(theme.styleName, QStringLiteral("NoSuchStyle"));
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Serif"));

    // A key that is present but empty is a separate case from an unknown name: the theme's name
    // becomes empty and the application again keeps Fusion.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=\n"));
    theme.reloadSettings();
    QCOMPARE(theme.styleName, QString());
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
#endif
}

// A reload whose files read as at the last load parses nothing; a change that
// keeps a file's size and modification time is a change all the same.
void tst_Reload::reloadComparesWhatItReads_data()
{
    // The file is relative to the isolated home, and an empty one means that no file is rewritten.
    // The field names the one value to look up afterwards, and expected is what it must hold.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing changed") << QString() << QByteArray() << QByteArray() << QStringLiteral("iconTheme")
                                     << QStringLiteral("first");
    // Windows and Fusion! both have seven characters, so the file keeps its size. The replacement
    // works on a copy and leaves the shared firstSettings untouched.
    QTest::newRow("toolkit file, same size and time")
        << TestEnvironment::toolkitSettingsPath() << QByteArray(firstSettings).replace("Windows", "Fusion!")
        << QByteArray() << QStringLiteral("style") << QStringLiteral("Fusion!");
    QTest::newRow("theme file, same size and time")
        << TestEnvironment::themeFilePath() << QByteArray("[Variables]\nIconTheme=fifth\nIconSize=16\n") << QByteArray()
        << QStringLiteral("iconTheme") << QStringLiteral("fifth");
    QTest::newRow("palette file, same size and time")
        << TestEnvironment::paletteFilePath() << QByteArray("[Variables]\nColorScheme=fifth.colors\n") << QByteArray()
        << QStringLiteral("colorScheme") << QStringLiteral("fifth.colors");
    // No file changes here: the variable alone must count as a change and win over the icon theme
    // named in the file.
    QTest::newRow("the environment's icon theme") << QString() << QByteArray() << QByteArray("from-environment")
                                                 << QStringLiteral("iconTheme") << QStringLiteral("from-environment");
}

void tst_Reload::reloadComparesWhatItReads()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, environment);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // The theme has to load before anything is altered, since this load is what the reload
    // compares with.
    ZelPlatformTheme theme;
    adopt(theme);
    if (!file.isEmpty()) {
        const QString path = TestEnvironment::home() + QLatin1Char('/') + file;
        const QDateTime modified = QFileInfo(path).lastModified();
        // Guards the table: a row whose new contents differ in length would no longer test a
        // change that keeps the size.
        QCOMPARE(QFileInfo(path).size(), qint64(contents.size()));
        QVERIFY(TestEnvironment::writeFile(file, contents));
        QFile written(path);
        // A file must be open for its time to be set, and ReadWrite opens it without truncating
        // what was just written.
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(modified, QFileDevice::FileModificationTime));
        written.close();
        // Confirms that the file system took the old time exactly; otherwise the reload could
        // notice the change by time alone.
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }
    if (!environment.isEmpty())
        qputenv("ZEL_ICON_THEME", environment);
    const bool unchanged = file.isEmpty() && environment.isEmpty();
    // Debug output is switched on because the messages are the evidence: QtTest fails a test when
    // an announced message never arrives. They tell a reload that skipped parsing from one that
    // parsed and found the same values.
    QLoggingCategory::setFilterRules(QStringLiteral("zel.theme.reload.debug=true"));
    if (unchanged)
        QTest::ignoreMessage(QtDebugMsg, "the settings files read as at the last load");
    else
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^the reload changed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^reloading the settings")));
    if (unchanged)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^the reload changed nothing")));
    theme.reloadSettings();
    // The filter and the variable are reset before the comparison, because a failing QCOMPARE
    // returns from the function and would leave them set for later tests.
    QLoggingCategory::setFilterRules(QString());
    qunsetenv("ZEL_ICON_THEME");

    const QMap<QString, QString> fields{
        {QStringLiteral("style"), theme.styleName},
        {QStringLiteral("iconTheme"), theme.iconThemeName},
        {QStringLiteral("colorScheme"), QCoreApplication::instance()->property("KDE_COLOR_SCHEME_PATH").toString()}};
    QCOMPARE(fields.value(field), expected);
#endif
}

void tst_Reload::strutAppliedAtStartOnly()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    if (!TestQt::hasGlobalStrut())
        QSKIP("Qt 6 has no global strut: the theme keeps the setting and applies nothing");
    ZelPlatformTheme theme;
    // Constructing the theme is what applied this strut; adopt is not called here and sets none.
    QCOMPARE(TestQt::applicationGlobalStrut(), QSize(4, 5));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nglobalStrut\\width=40\nglobalStrut\\height=50\n"));
    theme.reloadSettings();
    QCOMPARE(theme.globalStrut, QSize(40, 50));
    // The strut reaches only applications started afterwards.
    QCOMPARE(TestQt::applicationGlobalStrut(), QSize(4, 5));
#endif
}

void tst_Reload::highDpiPixmapsNeverSwitchedOff()
{
    if (!TestQt::hasHighDpiPixmapsAttribute())
        QSKIP("Qt 6 always uses high-dpi pixmaps and has no attribute to switch");
    // Clears the attribute first, so that finding it on afterwards is the work of the theme
    // constructed below.
    TestQt::setHighDpiPixmapsAttribute(false);
    // The key lists programs by path, so the test names its own executable to be matched.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nuseHighDpiPixmapsFor=" + QCoreApplication::applicationFilePath().toLocal8Bit() + "\n"));
    ZelPlatformTheme theme;
    QVERIFY(TestQt::highDpiPixmapsAttribute());

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nuseHighDpiPixmapsFor=/usr/bin/else\n"));
    // Calls loadSettings directly because this test also runs in the build without widgets, where
    // reloadSettings re-reads nothing. The setting now names another program, yet the attribute
    // must stay on.
    theme.loadSettings();
    QVERIFY(TestQt::highDpiPixmapsAttribute());
}

void tst_Reload::deletedBeforeDeferredSetUp()
{
    // A theme deleted before the event loop ran never runs its deferred
    // set-up, and leaves alone the handler registered after it was made.
    auto *theme = new ZelPlatformTheme;
    // The constructor makes the URL handler at once but leaves the settings monitor to the
    // deferred part, so these two checks confirm that the set-up is still outstanding.
    QVERIFY(theme->urlHandler);
    QVERIFY(!theme->settingsMonitor);
    UrlCatcher catcher;
    // QDesktopServices keeps one handler per scheme, so this takes over "help". Deleting the theme
    // must not unregister it.
    QDesktopServices::setUrlHandler(QStringLiteral("help"), &catcher, "open");
    delete theme;
    // Gives any call still queued for the deleted theme its chance to run, before the handler is
    // tried.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();

    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://editor"))));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("help://editor"))});
    // The catcher is about to go out of scope, so its registration is removed first.
    QDesktopServices::unsetUrlHandler(QStringLiteral("help"));
}

void tst_Reload::ownChoiceSurvivesReload_data()
{
    QTest::addColumn<OwnChoice>("choice");
    QTest::newRow("nothing of its own: everything follows") << Nothing;
    QTest::newRow("the application's proxy style, around a style it named") << ProxyStyle;
    QTest::newRow("the application's general font") << GeneralFont;
    QTest::newRow("the application's font for one class") << ClassFont;
    QTest::newRow("the application's small font") << SmallFont;
    QTest::newRow("the application's effects") << Effects;
}

void tst_Reload::ownChoiceSurvivesReload()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    QFETCH(OwnChoice, choice);
    ZelPlatformTheme theme;
    adopt(theme);
    // The rows start from the theme's own Windows style, whatever style the row before left
    // behind.
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));

    // Neither settings file names this font, so it cannot be mistaken for one that came from the
    // theme.
    const QFont own(QStringLiteral("DejaVu Sans Mono"), 17);
    // These pointers turn null when their object is destroyed, which lets the test notice a
    // deleted style without touching freed memory.
    QPointer<QStyle> ownStyle;
    QPointer<QStyle> ownBase;
    switch (choice) {
    case Nothing:
        break;
    case ProxyStyle:
        // Another style than the theme's: the application chose it.
        ownBase = QStyleFactory::create(QStringLiteral("Fusion"));
        // The proxy takes ownership of its base and the application takes ownership of the proxy.
        // Replacing the application's style would therefore destroy both.
        ownStyle = new QProxyStyle(ownBase);
        QApplication::setStyle(ownStyle);
        // A new style makes Qt take the class fonts from its own theme again.
        QApplication::setFont(theme.smallFont, "QSmallFont");
        // With both class fonts back to the theme's, this row differs from the control row in its
        // style alone.
        QApplication::setFont(theme.smallFont, "QMiniFont");
        break;
    case GeneralFont:
        // Setting a font without a class name also drops the small and mini fonts that adopt set.
        QApplication::setFont(own);
        break;
    case ClassFont:
        QApplication::setFont(own, "QPushButton");
        break;
    case SmallFont:
        QApplication::setFont(own, "QSmallFont");
        break;
    case Effects:
        // Adds one bit to the effects, so they no longer equal what the theme handed over.
        QApplication::setEffectEnabled(Qt::UI_AnimateToolBox);
        break;
    }
    const int effectsBefore = QApplicationPrivate::enabledAnimations;

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Fusion\nfont=\"DejaVu Serif,13,-1,5,50,0,0,0,0,0\"\n"
                                       "GUIEffects=general, animatecombo\n"));
    theme.reloadSettings();
    // The theme's own fields follow the file in each row; only what is passed to the application
    // depends on its choice.
    QCOMPARE(theme.styleName, QStringLiteral("Fusion"));
    const QFont serif = theme.systemFont;
    QCOMPARE(serif.family(), QStringLiteral("DejaVu Serif"));

    if (choice == ProxyStyle) {
        // Still the application's, and alive: it holds the pointer.
        QVERIFY(ownStyle);
        QCOMPARE(QApplication::style(), ownStyle.data());
        // The base is checked separately: the proxy could survive while the style it wraps was
        // exchanged.
        QCOMPARE(static_cast<QProxyStyle *>(ownStyle.data())->baseStyle(), ownBase.data());
        // The proxy passes this call on to its base, so it also exercises the base style after the
        // reload.
        QVERIFY(ownStyle->pixelMetric(QStyle::PM_ButtonMargin) >= 0);
        QVERIFY(!theme.isInTabletStyle());
    } else {
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    }

    QCOMPARE(QApplication::font(), choice == GeneralFont ? own : serif);
    if (choice == GeneralFont) {
        // The application's font took the class fonts with it; none come back.
        QCOMPARE(QApplication::font("QSmallFont"), own);
    } else {
        // Only the class the application changed is left alone; the mini font still follows the
        // theme in the same row.
        QCOMPARE(QApplication::font("QSmallFont"), choice == SmallFont ? own : theme.smallFont);
        QCOMPARE(QApplication::font("QMiniFont"), theme.smallFont);
    }
    // A class without a font of its own reports the application's font, so the other rows expect
    // no font to have been invented for buttons.
    QCOMPARE(QApplication::font("QPushButton"), choice == ClassFont ? own : QApplication::font());

    if (choice == Effects) {
        // The effects are kept or followed as a whole: animatecombo from the file is not merged
        // into the application's own set.
        QCOMPARE(QApplicationPrivate::enabledAnimations, effectsBefore);
    } else {
        QCOMPARE(QApplicationPrivate::enabledAnimations, theme.uiEffects);
        QVERIFY(QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    }

    // The theme's style, once handed over, is followed to the next one.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Windows\n"));
    // A second reload shows that the first did not lose track of whose style is in use: the
    // theme's is exchanged again, the application's proxy is still kept.
    theme.reloadSettings();
    if (choice == ProxyStyle) {
        QCOMPARE(QApplication::style(), ownStyle.data());
        QCOMPARE(static_cast<QProxyStyle *>(ownStyle.data())->baseStyle(), ownBase.data());
    } else {
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    }
    // Ends each row on a plain Windows style, which also releases the proxy and its base.
    QApplication::setStyle(QStringLiteral("Windows"));
#endif
}

void tst_Reload::personsStyleSurvivesReload_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("override");
    // The two ways for a person to name a style use different spellings, windows and Windows; the
    // child expects the object name "windows" from both.
    QTest::newRow("QT_STYLE_OVERRIDE") << QStringList() << QStringLiteral("windows");
    QTest::newRow("-style") << QStringList{QStringLiteral("-style"), QStringLiteral("Windows")} << QString();
}

void tst_Reload::personsStyleSurvivesReload()
{
#ifdef ZEL_GUI_APPLICATION
    QSKIP("reloads need a QApplication");
#else
    QFETCH(QStringList, arguments);
    QFETCH(QString, override);
    // A separate process is needed because Qt reads the override only when the application starts,
    // and this one is already running.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child isolates itself, which clears QT_STYLE_OVERRIDE: it sets it again.
    environment.insert(QStringLiteral("ZEL_RELOAD_OVERRIDE_CHILD"), override.isEmpty() ? QStringLiteral("-") : override);
    child.setProcessEnvironment(environment);
    // Starts this same executable. Its main function sees the variable and runs runOverrideChild
    // in place of the tests, so the child does not start children of its own.
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Bounds the wait to one minute, so a child that hangs fails the test without blocking it for
    // good.
    QVERIFY(child.waitForFinished(60000));
    // A crash is ruled out before the exit code is looked at, since the code means nothing then.
    // The child's standard error becomes the failure message.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
#endif
}

#ifdef ZEL_GUI_APPLICATION
int main(int argc, char *argv[])
{
    // Comes before the application object, so that Qt starts in the isolated environment.
    tst_Reload::initMain();
    QGuiApplication app(argc, argv);
    tst_Reload test;
    return QTest::qExec(&test, argc, argv);
}
#else
int main(int argc, char *argv[])
{
    // Checked before anything else, because the child writes its own settings and must construct
    // the only QApplication in its process.
    if (qEnvironmentVariableIsSet("ZEL_RELOAD_OVERRIDE_CHILD"))
        return runOverrideChild(argc, argv);
    tst_Reload::initMain();
    QApplication app(argc, argv);
    tst_Reload test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#endif
#include "tst_reload.moc"
