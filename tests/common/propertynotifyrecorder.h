#ifndef PROPERTYNOTIFYRECORDER_H
#define PROPERTYNOTIFYRECORDER_H

#include <QAbstractNativeEventFilter>
#include <QVector>

#include <xcb/xcb.h>

class X11Client;

// Records the property notifications that reach the application's own xcb
// connection. Installed before the theme's monitor, it runs after it for each
// event, and so also tells that the monitor let an event through.
class PropertyNotifyRecorder : public QAbstractNativeEventFilter
{
public:
    PropertyNotifyRecorder();
    ~PropertyNotifyRecorder() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // How often Qt dispatched a notification of this property on this window;
    // `responseType` is the whole first byte (SendEvent sets its high bit).
    int count(xcb_window_t window, xcb_atom_t atom, uint8_t responseType = XCB_PROPERTY_NOTIFY) const;

    // Changes a marker property on the root from `client` and waits until the
    // application has dispatched its notification. The server keeps the order
    // of one client's requests, so every event those requests caused before
    // has then been through all native event filters.
    bool waitForEverythingBefore(X11Client &client);

private:
    struct Notification
    {
        uint8_t responseType;
        xcb_window_t window;
        xcb_atom_t atom;
    };
    QVector<Notification> notifications;
    int markers = 0;
};

#endif
