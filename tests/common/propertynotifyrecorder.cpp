/*
 * Keeps a log of the property notifications that pass through the application's native event
 * filters. count() searches that log, and waitForEverythingBefore() uses it to see its own marker
 * arrive. The filter returns false on every path, so recording does not stop an event from
 * reaching Qt.
 */
#include "propertynotifyrecorder.h"

#include "x11client.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtTest>

PropertyNotifyRecorder::PropertyNotifyRecorder()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

PropertyNotifyRecorder::~PropertyNotifyRecorder()
{
    // The application may be gone before the recorder, and then there is nothing to unregister
    // from.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool PropertyNotifyRecorder::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking the high bit lets sent events match as well: 156 & 0x7f is 28, XCB_PROPERTY_NOTIFY.
    // The log keeps the unmasked byte, so count() can tell the two apart.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    notifications.append({notify->response_type, notify->window, notify->atom});
    return false;
}

int PropertyNotifyRecorder::count(xcb_window_t window, xcb_atom_t atom, uint8_t responseType) const
{
    int n = 0;
    for (const Notification &notification : notifications) {
        if (notification.window == window && notification.atom == atom && notification.responseType == responseType)
            ++n;
    }
    return n;
}

bool PropertyNotifyRecorder::waitForEverythingBefore(X11Client &client)
{
    static const QByteArray markerName = QByteArrayLiteral("ZEL_TEST_MARKER");
    const xcb_atom_t marker = client.atom(markerName);
    // Counted before the change, so markers from earlier calls cannot end the wait.
    const int seen = count(client.root(), marker);
    client.setProperty(client.root(), marker, QByteArray::number(++markers));
    return QTest::qWaitFor([&] { return count(client.root(), marker) > seen; });
}
