// An application made and destroyed twice in one process gets a working theme
// both times.

#include "loadedtheme.h"
#include "testenvironment.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

// Writes the settings file once, then builds and destroys a complete application in each of two
// rounds, expecting the theme to read the same settings and finish its set-up again.
class tst_ApplicationTwice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void applicationTwiceInOneProcess();
};

void tst_ApplicationTwice::initTestCase()
{
    TestEnvironment::isolate();
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\nwheelScrollLines=9\n"));
}

void tst_ApplicationTwice::applicationTwiceInOneProcess()
{
    for (int round = 0; round < 2; ++round) {
        int argc = 1;
        char name[] = "tst_lifecycle";
        char *argv[] = {name, nullptr};
        // Qt keeps references to argc and argv, so both are declared before app and outlive it.
        // The window comes after it and is destroyed first.
        QApplication app(argc, argv);
        ZelPlatformTheme *theme = loadedTheme();
        QVERIFY(theme);
        // Qt's own default is 3, so 9 shows that the file was read.
        QCOMPARE(theme->wheelScrollLines, 9);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(theme->urlHandler);
        QCOMPARE(theme->settingsMonitor != nullptr, QGuiApplication::platformName() == QLatin1String("xcb"));
    }
}

QTEST_APPLESS_MAIN(tst_ApplicationTwice)
#include "tst_applicationtwice.moc"
