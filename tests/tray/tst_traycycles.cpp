// An application under the theme creates, shows, hides and deletes its tray
// icon hundreds of times, on a real X server and a private session bus: with
// a classic X11 tray, with the D-Bus status-notifier watcher, and in the
// mobile session. Each icon asks the theme which tray to use; nothing may
// crash, and what the theme and the tray it chose keep may not grow with the
// number of icons.

#include "classictray.h"
#include "loadedtheme.h"
#include "nativeeventresult.h"
#include "statusnotifierwatcher.h"
#include "testenvironment.h"
#include "testqt.h"
#include "x11client.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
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

// An event that the application sends to a window of its own and waits to see
// dispatched. Qt reads X events on a thread of its own; on a loaded machine
// that thread can lag behind by hundreds of events, which wait in xcb's queue
// meanwhile. A round trip for a reply does not wait for them; this event comes
// after all of them, so once it is seen they are all handled and freed. Unlike
// PropertyNotifyRecorder's marker it keeps nothing per event and changes
// nothing on the root, which the theme watches.
class EventRoundTrip : public QAbstractNativeEventFilter
{
public:
    EventRoundTrip()
    {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, TestQt::applicationRootWindow(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        qApp->installNativeEventFilter(this);
    }
    ~EventRoundTrip() override
    {
        qApp->removeNativeEventFilter(this);
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
    EventRoundTrip(const EventRoundTrip &) = delete;
    EventRoundTrip &operator=(const EventRoundTrip &) = delete;

    bool run()
    {
        // xcb_send_event copies 32 bytes, more than the event structure holds.
        char buffer[32] = {};
        auto *event = reinterpret_cast<xcb_client_message_event_t *>(buffer);
        event->response_type = XCB_CLIENT_MESSAGE;
        event->format = 32;
        event->window = window;
        event->type = XCB_ATOM_NONE;
        event->data.data32[0] = ++sent;
        // No event mask: it goes to the window's creator, the application alone.
        xcb_send_event(c, false, window, XCB_EVENT_MASK_NO_EVENT, buffer);
        xcb_flush(c);
        return QTest::qWaitFor([this] { return seen == sent; }, 60 * 1000);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || event->window != window)
            return false;
        seen = event->data.data32[0];
        return true;
    }

private:
    xcb_connection_t *const c = TestQt::applicationConnection();
    xcb_window_t window = XCB_WINDOW_NONE;
    quint32 sent = 0;
    quint32 seen = 0;
};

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
    // on their way to Qt (after an event round trip, see EventRoundTrip), the
    // window-system events, deferred deletions.
    bool heapInUse(size_t &inUse);

    X11Client client;
    StatusNotifierWatcher watcher{true};
    EventRoundTrip eventRoundTrip;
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

bool tst_TrayCycles::heapInUse(size_t &inUse)
{
    if (!eventRoundTrip.run())
        return false;
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What the test itself keeps: the watcher's list and the tray owner's events.
    registrations += watcher.registeredItems().size();
    watcher.clearRegisteredItems();
    takeDockRequests();
    malloc_trim(0);
    inUse = mallinfo2().uordblks;
    return true;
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
    size_t before = 0;
    QVERIFY(heapInUse(before));
    for (int i = 0; i < cycles; ++i)
        QVERIFY2(cycle(show, statusNotifier, i % 2 == 0), qPrintable(QStringLiteral("icon %1").arg(i)));
    size_t after = 0;
    QVERIFY(heapInUse(after));

    // The sanitizer's allocator reports nothing here; LeakSanitizer covers that build.
    if (before == 0)
        return;
    const qint64 growth = qint64(after) - qint64(before);
    qInfo("heap in use: %zu bytes before, %zu after %d icons", before, after, cycles);
    // Less than the smallest block malloc hands out (32 bytes) once per icon.
    const qint64 limit = qint64(cycles) * 32 * 3 / 4;
    // The theme leaves a classic tray to Qt's own embedding. Qt 6 keeps about
    // 65 bytes per icon shown there, as much under Qt's generic theme (the
    // same 300 icons, no status-notifier watcher: 19232 to 19552 bytes).
    if (classicTray && show && TestQt::classicTrayIconsKeepHeap())
        QEXPECT_FAIL("", "Qt 6's own X11 tray embedding keeps heap per shown icon, also under its generic theme", Abort);
    QVERIFY2(growth < limit, qPrintable(QStringLiteral("heap grew by %1 bytes, more than %2").arg(growth).arg(limit)));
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

    size_t before = 0;
    QVERIFY(heapInUse(before));
    registrations = 0;
    dockRequests = 0;
    for (int i = 0; i < shownStatusNotifierCycles; ++i)
        QVERIFY2(cycle(true, true, i % 2 == 0), qPrintable(QStringLiteral("icon %1").arg(i)));
    size_t after = 0;
    QVERIFY(heapInUse(after));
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
