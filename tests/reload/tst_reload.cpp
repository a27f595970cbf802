// A reload re-reads every source from scratch and hands the style and font to
// the application; a QGuiApplication never reloads. The theme is constructed
// directly so the test can drive loads and reloads itself.

#include "qtversion.h"
#include "testenvironment.h"
#include "zelplatformtheme.h"

#include <QDesktopServices>
#include <QStyle>
#include <QtTest>

#ifdef ZEL_GUI_APPLICATION
#include <QGuiApplication>
#else
#include <QApplication>
#endif

namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class tst_Reload : public QObject
{
    Q_OBJECT

public:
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
    void strutAppliedAtStartOnly();
    void highDpiPixmapsNeverSwitchedOff();
    void deletedBeforeDeferredSetUp();
};

const QByteArray tst_Reload::firstSettings =
    "[Qt]\nstyle=Windows\nfont=\"DejaVu Sans,14,-1,5,75,1,0,0,0,0\"\nglobalStrut\\width=4\nglobalStrut\\height=5\n"
    "doubleClickInterval=300\nGUIEffects=general\nPalette\\active=#102030\n[Qt/tablet]\nstartDragTime=700\n"
    "[Qt/fileDialog]\nuseNative=true\n";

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
    QApplication::setStyle(QStringLiteral("Windows"));
    const QString styleBefore = QApplication::style()->objectName();
#endif

    // Different sizes throughout: QSettings re-reads a file only when it changed.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Fusion\nglobalStrut\\width=40\nglobalStrut\\height=50\n"
                                       "cursorFlashTime=2000\nGUIEffects=fademenu, animatecombo\n"
                                       "[Qt/fileDialog]\nuseNative=false\n"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=second-theme\n"));
    QVERIFY(TestEnvironment::removeFile(TestEnvironment::paletteFilePath()));
    theme.reloadSettings();

#ifdef ZEL_GUI_APPLICATION
    // Nothing is re-read for an application without widgets.
    QCOMPARE(theme.styleName, QStringLiteral("Windows"));
    QCOMPARE(theme.iconThemeName, QStringLiteral("first"));
    QCOMPARE(theme.useNativeFileDialog, true);
    QCOMPARE(QCoreApplication::instance()->property("KDE_COLOR_SCHEME_PATH").toString(), QStringLiteral("first.colors"));
#else
    QCOMPARE(theme.styleName, QStringLiteral("Fusion"));
    QCOMPARE(theme.systemFont, QFont(QStringLiteral("Verdana"), 10));
    QCOMPARE(theme.smallFont.pointSize(), 8);
    QCOMPARE(theme.globalStrut, QSize(40, 50));
    QCOMPARE(theme.doubleClickInterval, QPlatformTheme::defaultThemeHint(QPlatformTheme::MouseDoubleClickInterval).toInt());
    QCOMPARE(theme.cursorFlashTime, 2000);
    QCOMPARE(theme.uiEffects, 0x0c);
    QCOMPARE(theme.tabletStartDragTime, 1500);
    QCOMPARE(theme.useNativeFileDialog, false);
    QCOMPARE(theme.iconThemeName, QStringLiteral("second-theme"));
    QCOMPARE(theme.toolBarIconSize, 22);
    QCOMPARE(theme.systemPalette, QPalette(QColor(0xdd, 0xdf, 0xe4)));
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
    QVERIFY(theme.smallFont.bold());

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
    QApplication::setStyle(QStringLiteral("Fusion"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=NoSuchStyle\nfont=\"DejaVu Serif,13,-1,5,50,0,0,0,0,0\"\n"));
    theme.reloadSettings();
    QCOMPARE(theme.styleName, QStringLiteral("NoSuchStyle"));
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Serif"));

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=\n"));
    theme.reloadSettings();
    QCOMPARE(theme.styleName, QString());
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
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
    TestQt::setHighDpiPixmapsAttribute(false);
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nuseHighDpiPixmapsFor=" + QCoreApplication::applicationFilePath().toLocal8Bit() + "\n"));
    ZelPlatformTheme theme;
    QVERIFY(TestQt::highDpiPixmapsAttribute());

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nuseHighDpiPixmapsFor=/usr/bin/else\n"));
    theme.loadSettings();
    QVERIFY(TestQt::highDpiPixmapsAttribute());
}

void tst_Reload::deletedBeforeDeferredSetUp()
{
    // A theme deleted before the event loop ran never installs its handler.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("help"), &catcher, "open");
    auto *theme = new ZelPlatformTheme;
    QVERIFY(!theme->urlHandler);
    QVERIFY(!theme->settingsMonitor);
    delete theme;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();

    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://editor"))));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("help://editor"))});
    QDesktopServices::unsetUrlHandler(QStringLiteral("help"));
}

#ifdef ZEL_GUI_APPLICATION
int main(int argc, char *argv[])
{
    tst_Reload::initMain();
    QGuiApplication app(argc, argv);
    tst_Reload test;
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(tst_Reload)
#endif
#include "tst_reload.moc"
