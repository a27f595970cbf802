// Two applications one after the other in one process, each on an X server of
// its own: the second must tag its windows and watch the settings property
// with the second server's atoms, not with numbers the first server gave out.

#include "loadedtheme.h"
#include "testenvironment.h"
#include "testqt.h"
#include "x11client.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QWindow>
#include <QtTest>

#include <memory>

class tst_ApplicationTwoDisplays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachApplicationUsesItsOwnServersAtoms();
};

void tst_ApplicationTwoDisplays::initTestCase()
{
    TestEnvironment::isolate();
    QVERIFY2(!qgetenv("DISPLAY").isEmpty(), "run on a private X server (tests/run-x11.sh)");
    QVERIFY2(!qgetenv("ZEL_SECOND_DISPLAY").isEmpty(), "run with a second private X server");
    QVERIFY(qgetenv("ZEL_SECOND_DISPLAY") != qgetenv("DISPLAY"));
}

void tst_ApplicationTwoDisplays::eachApplicationUsesItsOwnServersAtoms()
{
    const QByteArray displays[] = {qgetenv("DISPLAY"), qgetenv("ZEL_SECOND_DISPLAY")};

    // Atoms are numbered in the order clients make them. Made first on the
    // second server only, these move every later atom there to another number.
    qputenv("DISPLAY", displays[1]);
    {
        X11Client shifter;
        QVERIFY(shifter.isConnected());
        for (int i = 0; i < 64; ++i)
            QVERIFY(shifter.atom(QByteArray("ZEL_TEST_SHIFT_").append(QByteArray::number(i))) != XCB_ATOM_NONE);
    }

    xcb_atom_t firstServersProperty = XCB_ATOM_NONE;
    for (int round = 0; round < 2; ++round) {
        const QByteArray display = displays[round];
        qputenv("DISPLAY", display);
        int argc = 1;
        char name[] = "tst_applicationtwodisplays";
        char *argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        QVERIFY(loadedTheme());

        X11Client client;
        QVERIFY(client.isConnected());
        const xcb_atom_t property = client.atom("_KDE_NET_WM_DESKTOP_FILE");
        if (round == 0)
            firstServersProperty = property;
        else
            QVERIFY2(property != firstServersProperty, "the second server numbers its atoms alike");

        const QByteArray tag = QByteArray("org.zel.Round").append(QByteArray::number(round));
        QGuiApplication::setDesktopFileName(QString::fromLatin1(tag) + QLatin1String(".desktop"));
        QWindow window;
        window.create();
        X11Client::roundTrip(TestQt::applicationConnection());
        const X11Client::Property written = client.property(xcb_window_t(window.winId()), property);
        QVERIFY2(written.exists, display.constData());
        QCOMPARE(written.type, client.atom("UTF8_STRING"));
        QCOMPARE(written.value, tag);

        // The change monitor starts with the event loop.
        QTRY_VERIFY(loadedTheme()->settingsMonitor);
        QLibrary module(QStringLiteral(ZEL_PLUGIN_PATH "/platformthemes/libzelplatformtheme.so"));
        const auto *settingsAtom = reinterpret_cast<const xcb_atom_t *>(module.resolve("settingsAtom"));
        QVERIFY2(settingsAtom, qPrintable(module.errorString()));
        QCOMPARE(*settingsAtom, client.atom(QByteArray("_QT_SETTINGS_TIMESTAMP_").append(display)));
    }
}

QTEST_APPLESS_MAIN(tst_ApplicationTwoDisplays)
#include "tst_applicationtwodisplays.moc"
