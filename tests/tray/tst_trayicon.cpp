// The tray an application under the theme gets, on a real X server and a
// private session bus whose status-notifier watcher has a host: the classic
// X11 tray where one runs, the D-Bus status-notifier tray otherwise, and
// always the D-Bus one in the mobile session.

#include "classictray.h"
#include "loadedtheme.h"
#include "statusnotifierwatcher.h"
#include "testenvironment.h"
#include "x11client.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QX11Info>
#include <QtTest>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformsystemtrayicon.h>

#include <utility>

namespace {

// A null session unsets the variable, while an empty but non-null one sets it to the empty string,
// so test rows can tell the two apart.
void setSession(const QByteArray &session)
{
    if (session.isNull())
        qunsetenv("DESKTOP_SESSION");
    else
        qputenv("DESKTOP_SESSION", session);
}

} // namespace

// The tests work at two levels. One asks the loaded theme directly for its tray icon object; the
// other shows an ordinary QSystemTrayIcon and looks at what arrives at the watcher or at the tray
// owner's window.
class tst_TrayIcon : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN runs this before it constructs the QApplication, so the application already
    // starts in the isolated environment.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void choosesTheTray_data();
    void choosesTheTray();
    void applicationUsesTheChosenTray_data();
    void applicationUsesTheChosenTray();

private:
    // Makes the test client the classic tray of screen 0.
    bool startClassicTray();

    X11Client client;
    StatusNotifierWatcher watcher{true};
    // XCB_WINDOW_NONE while no classic tray runs; cleanup() relies on that to know whether there
    // is a window to destroy.
    xcb_window_t trayOwner = XCB_WINDOW_NONE;
};

void tst_TrayIcon::initTestCase()
{
    QVERIFY(client.isConnected());
    QVERIFY(loadedTheme());
    // Qt's D-Bus tray asks once per process, on first use.
    QVERIFY(watcher.publish());
    QVERIFY(!classicTrayFound());
}

// Runs after each data row, failed ones included. Destroying the owner window also gives up the
// tray selection, but Qt learns of it only through an event. Without the wait, the next row could
// still find the old tray.
void tst_TrayIcon::cleanup()
{
    qunsetenv("DESKTOP_SESSION");
    if (trayOwner != XCB_WINDOW_NONE) {
        client.destroyWindow(std::exchange(trayOwner, xcb_window_t(XCB_WINDOW_NONE)));
        QTRY_VERIFY(!classicTrayFound());
    }
}

// The window is stored in trayOwner first, so cleanup() removes it even if a later step fails. The
// server must confirm the ownership before Qt is asked to look for the tray.
bool tst_TrayIcon::startClassicTray()
{
    trayOwner = client.createWindow();
    const xcb_atom_t selection = client.atom("_NET_SYSTEM_TRAY_S0");
    client.setSelectionOwner(selection, trayOwner);
    return client.selectionOwner(selection) == trayOwner && classicTrayFound();
}

void tst_TrayIcon::choosesTheTray_data()
{
    QTest::addColumn<bool>("classicTray");
    QTest::addColumn<QByteArray>("session"); // null: unset
    QTest::addColumn<bool>("statusNotifier");

    QTest::newRow("no classic tray") << false << QByteArray() << true;
    QTest::newRow("no classic tray, another session") << false << QByteArray("zel") << true;
    QTest::newRow("no classic tray, mobile session") << false << QByteArray("zel-mobile") << true;
    QTest::newRow("classic tray") << true << QByteArray() << false;
    QTest::newRow("classic tray, empty session") << true << QByteArray("") << false;
    QTest::newRow("classic tray, another session") << true << QByteArray("zel") << false;
    QTest::newRow("classic tray, session starting like the mobile one")
        << true << QByteArray("zel-mobile-test") << false;
    QTest::newRow("classic tray, session ending like the mobile one") << true << QByteArray("xzel-mobile") << false;
    QTest::newRow("classic tray, mobile session") << true << QByteArray("zel-mobile") << true;
    QTest::newRow("classic tray, mobile session in capitals") << true << QByteArray("ZEL-MOBILE") << true;
    QTest::newRow("classic tray, mobile session in mixed case") << true << QByteArray("Zel-Mobile") << true;
    // Bytes that are not UTF-8: only the exact name counts.
    QTest::newRow("classic tray, invalid byte after the mobile session")
        << true << QByteArray("zel-mobile\xff") << false;
    QTest::newRow("classic tray, invalid byte before the mobile session")
        << true << QByteArray("\xffzel-mobile") << false;
    QTest::newRow("classic tray, Latin-1 capital for the last letter")
        << true << QByteArray("ZEL-MOBIL\xc9") << false;
    // C1 A5 spreads the bits of 0x65, the letter e, over two bytes, which UTF-8 forbids. A lenient
    // decoder would turn this into the mobile session's name.
    QTest::newRow("classic tray, overlong encoding of a letter")
        << true << QByteArray("zel-mobil\xc1\xa5") << false;
    QTest::newRow("classic tray, invalid bytes only") << true << QByteArray("\xff\xfe\x80") << false;
    // Without a classic tray the session makes no difference, so the same bytes expect the D-Bus
    // tray here.
    QTest::newRow("no classic tray, invalid bytes only") << false << QByteArray("\xff\xfe\x80") << true;
}

void tst_TrayIcon::choosesTheTray()
{
    QFETCH(bool, classicTray);
    QFETCH(QByteArray, session);
    QFETCH(bool, statusNotifier);

    if (classicTray)
        QVERIFY(startClassicTray());
    setSession(session);

    QScopedPointer<QPlatformSystemTrayIcon> icon(loadedTheme()->createPlatformSystemTrayIcon());
    if (!statusNotifier) {
        // Null leaves the icon to Qt's own X11 embedding.
        QVERIFY(!icon);
        return;
    }
    QVERIFY(icon);
    // metaObject() is virtual and gives the object's actual class, so the name is enough and Qt's
    // private header is not needed.
    QCOMPARE(icon->metaObject()->className(), "QDBusTrayIcon");
}

void tst_TrayIcon::applicationUsesTheChosenTray_data()
{
    QTest::addColumn<bool>("classicTray");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("statusNotifier");

    QTest::newRow("classic tray") << true << QByteArray() << false;
    QTest::newRow("no classic tray") << false << QByteArray() << true;
    QTest::newRow("classic tray, mobile session") << true << QByteArray("zel-mobile") << true;
}

void tst_TrayIcon::applicationUsesTheChosenTray()
{
    QFETCH(bool, classicTray);
    QFETCH(QByteArray, session);
    QFETCH(bool, statusNotifier);

    if (classicTray)
        QVERIFY(startClassicTray());
    setSession(session);
    // The watcher's list is not cleared between rows, so only the difference counts: a row that
    // starts with 1 item expects 2 with the D-Bus tray and still 1 with the classic one.
    const int itemsBefore = watcher.registeredItems().size();

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();

    if (statusNotifier) {
        // The registration arrives over the bus on the watcher's own thread, hence the polling.
        QTRY_COMPARE(watcher.registeredItems().size(), itemsBefore + 1);
        return;
    }
    // The embedding asks the classic tray to dock the icon's window.
    const xcb_atom_t opcode = client.atom("_NET_SYSTEM_TRAY_OPCODE");
    bool dockRequested = false;
    // takeEvents() hands out each event once, and QTRY_VERIFY evaluates its expression again after
    // it has first succeeded. The result therefore stays in dockRequested, outside the lambda; a
    // fresh result per call would be false again the second time.
    const auto takeDockRequest = [&] {
        for (const QByteArray &raw : client.takeEvents()) {
            const auto *event = reinterpret_cast<const xcb_client_message_event_t *>(raw.constData());
            // The server sets the top bit of response_type on events sent by a client: a client
            // message, 33 or 0x21, arrives as 0xa1, and the mask brings it back to 0x21.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && event->window == trayOwner
                && event->type == opcode && event->data.data32[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */)
                dockRequested = true;
        }
        return dockRequested;
    };
    QTRY_VERIFY(takeDockRequest());
    // Checked only once the dock request is in, so the icon has already gone to the classic tray
    // and must not have been registered with the watcher as well.
    QCOMPARE(watcher.registeredItems().size(), itemsBefore);
}

QTEST_MAIN(tst_TrayIcon)
#include "tst_trayicon.moc"
