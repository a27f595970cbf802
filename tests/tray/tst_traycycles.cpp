// An application under the theme creates, shows, hides and deletes its tray
// icon hundreds of times, on a real X server and a private session bus: with
// a classic X11 tray, with the D-Bus status-notifier watcher, and in the
// mobile session. Each icon asks the theme which tray to use; nothing may
// crash, and what the theme and the tray it chose keep may not grow with the
// number of icons.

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
#include <qpa/qwindowsysteminterface.h>

#include <malloc.h>

#include <utility>

namespace {

const int warmUp = 50;
const int cycles = 300;
// Each costs a bus connection that stays (see statusNotifierIconsShown), and time.
const int shownStatusNotifierCycles = 150;

} // namespace

class tst_TrayCycles : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void heapStaysFlat_data();
    void heapStaysFlat();
    void statusNotifierIconsShown_data();
    void statusNotifierIconsShown();

private:
    void setUp(bool classicTray, const QByteArray &session);
    // One icon from creation to deletion. A shown one stays until the tray it
    // was given has heard of it, then is hidden first or deleted while shown.
    bool cycle(bool show, bool statusNotifier, bool hideFirst);
    // Takes the tray owner's events and counts the dock requests among them.
    int takeDockRequests();
    // The heap in use once everything queued has been handled: the X events
    // on their way to Qt, the window-system events, deferred deletions.
    size_t heapInUse();

    X11Client client;
    StatusNotifierWatcher watcher{true};
    xcb_window_t trayOwner = XCB_WINDOW_NONE;
    xcb_atom_t opcode = XCB_ATOM_NONE;
    QIcon icon;
    int registrations = 0;
    int dockRequests = 0;
};

void tst_TrayCycles::initTestCase()
{
    QVERIFY(client.isConnected());
    QVERIFY(loadedTheme());
    QVERIFY(watcher.publish());
    QVERIFY(!classicTrayFound());
    opcode = client.atom("_NET_SYSTEM_TRAY_OPCODE");
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    icon = QIcon(pixmap);
}

void tst_TrayCycles::cleanup()
{
    qunsetenv("DESKTOP_SESSION");
    if (trayOwner != XCB_WINDOW_NONE) {
        client.destroyWindow(std::exchange(trayOwner, xcb_window_t(XCB_WINDOW_NONE)));
        QTRY_VERIFY(!classicTrayFound());
    }
}

void tst_TrayCycles::setUp(bool classicTray, const QByteArray &session)
{
    if (classicTray) {
        trayOwner = client.createWindow();
        const xcb_atom_t selection = client.atom("_NET_SYSTEM_TRAY_S0");
        client.setSelectionOwner(selection, trayOwner);
        QCOMPARE(client.selectionOwner(selection), trayOwner);
        QVERIFY(classicTrayFound());
    }
    if (!session.isNull())
        qputenv("DESKTOP_SESSION", session);
}

size_t tst_TrayCycles::heapInUse()
{
    X11Client::roundTrip(QX11Info::connection());
    QCoreApplication::processEvents();
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What the test itself keeps: the watcher's list and the tray owner's events.
    registrations += watcher.registeredItems().size();
    watcher.clearRegisteredItems();
    takeDockRequests();
    malloc_trim(0);
    return mallinfo2().uordblks;
}

int tst_TrayCycles::takeDockRequests()
{
    int found = 0;
    const QList<QByteArray> events = client.takeEvents();
    for (const QByteArray &raw : events) {
        const auto *event = reinterpret_cast<const xcb_client_message_event_t *>(raw.constData());
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && event->window == trayOwner
            && event->type == opcode && event->data.data32[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */)
            ++found;
    }
    dockRequests += found;
    return found;
}

bool tst_TrayCycles::cycle(bool show, bool statusNotifier, bool hideFirst)
{
    bool heard = true;
    {
        QSystemTrayIcon tray(icon);
        if (show) {
            const int itemsBefore = watcher.registeredItems().size();
            tray.show();
            heard = statusNotifier ? QTest::qWaitFor([&] { return watcher.registeredItems().size() > itemsBefore; })
                                   : QTest::qWaitFor([this] { return takeDockRequests() > 0; });
            if (hideFirst)
                tray.hide();
        }
    }
    // Back to the event loop between two icons, as an application goes.
    QCoreApplication::processEvents();
    return heard;
}

void tst_TrayCycles::heapStaysFlat_data()
{
    QTest::addColumn<bool>("classicTray");
    QTest::addColumn<QByteArray>("session"); // null: unset
    QTest::addColumn<bool>("statusNotifier");
    QTest::addColumn<bool>("show");

    QTest::newRow("classic tray, icons shown") << true << QByteArray() << false << true;
    // Shown status-notifier icons cost Qt a bus connection each; see below.
    QTest::newRow("status-notifier watcher, icons made") << false << QByteArray() << true << false;
    QTest::newRow("mobile session beside a classic tray, icons made")
        << true << QByteArray("zel-mobile") << true << false;
}

void tst_TrayCycles::heapStaysFlat()
{
    QFETCH(bool, classicTray);
    QFETCH(QByteArray, session);
    QFETCH(bool, statusNotifier);
    QFETCH(bool, show);
    setUp(classicTray, session);

    // The first icons fill what Qt keeps for good: caches, the D-Bus types,
    // the tray tracker of the X connection.
    for (int i = 0; i < warmUp; ++i)
        QVERIFY2(cycle(show, statusNotifier, i % 2 == 0), qPrintable(QStringLiteral("warm-up icon %1").arg(i)));
    const size_t before = heapInUse();
    for (int i = 0; i < cycles; ++i)
        QVERIFY2(cycle(show, statusNotifier, i % 2 == 0), qPrintable(QStringLiteral("icon %1").arg(i)));
    const size_t after = heapInUse();

    // The sanitizer's allocator reports nothing here; LeakSanitizer covers that build.
    if (before == 0)
        return;
    const qint64 growth = qint64(after) - qint64(before);
    qInfo("heap in use: %zu bytes before, %zu after %d icons", before, after, cycles);
    QVERIFY2(growth < 16 * 1024, qPrintable(QStringLiteral("heap grew by %1 bytes").arg(growth)));
}

void tst_TrayCycles::statusNotifierIconsShown_data()
{
    QTest::addColumn<bool>("classicTray");
    QTest::addColumn<QByteArray>("session");

    QTest::newRow("status-notifier watcher") << false << QByteArray();
    QTest::newRow("mobile session beside a classic tray") << true << QByteArray("zel-mobile");
}

void tst_TrayCycles::statusNotifierIconsShown()
{
    QFETCH(bool, classicTray);
    QFETCH(QByteArray, session);
    setUp(classicTray, session);

    const size_t before = heapInUse();
    registrations = 0;
    dockRequests = 0;
    for (int i = 0; i < shownStatusNotifierCycles; ++i)
        QVERIFY2(cycle(true, true, i % 2 == 0), qPrintable(QStringLiteral("icon %1").arg(i)));
    const size_t after = heapInUse();
    // Every icon reached the watcher, none of them the classic tray.
    QCOMPARE(registrations, shownStatusNotifierCycles);
    QCOMPARE(dockRequests, 0);

    // Qt's D-Bus tray icon opens a session-bus connection of its own for each
    // icon it shows and keeps it until the application ends, also under Qt's
    // generic theme: the figure is Qt's, and LeakSanitizer finds nothing at exit.
    if (before != 0)
        qInfo("heap in use: %zu bytes before, %zu after %d shown icons", before, after, shownStatusNotifierCycles);
}

QTEST_MAIN(tst_TrayCycles)
#include "tst_traycycles.moc"
