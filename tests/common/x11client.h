#ifndef X11CLIENT_H
#define X11CLIENT_H

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

// A second X client on its own connection to $DISPLAY: it plays the desktop
// (or a tray) towards the application under test, and reads back what the
// application left on the server.
class X11Client
{
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client &) = delete;
    X11Client &operator=(const X11Client &) = delete;

    bool isConnected() const;
    xcb_window_t root() const;

    xcb_atom_t atom(const QByteArray &name) const;

    // An unmapped window of this client, child of the root.
    xcb_window_t createWindow();
    void destroyWindow(xcb_window_t window);
    void selectEvents(xcb_window_t window, uint32_t mask);

    // Each request is flushed at once, so its events are on their way to
    // every client that listens.
    void setProperty(xcb_window_t window, xcb_atom_t property, const QByteArray &value);
    void deleteProperty(xcb_window_t window, xcb_atom_t property);
    // A PropertyNotify for the root's listeners, sent with SendEvent.
    void sendPropertyNotify(xcb_window_t window, xcb_atom_t property);
    // A CARDINAL value, queued without a flush, so that a burst of changes
    // leaves in as few writes as xcb needs; sync() sends them.
    void queueCardinal(xcb_window_t window, xcb_atom_t property, quint32 value);
    // Sends what is queued and returns once the server has handled it.
    void sync();

    struct Property
    {
        bool exists = false;
        xcb_atom_t type = XCB_ATOM_NONE;
        int format = 0;
        QByteArray value;
    };
    // Read after a round trip on this connection.
    Property property(xcb_window_t window, xcb_atom_t property) const;

    void setSelectionOwner(xcb_atom_t selection, xcb_window_t owner);
    xcb_window_t selectionOwner(xcb_atom_t selection) const;

    // The top-level windows of the screen that carry the property.
    QList<xcb_window_t> windowsWithProperty(xcb_atom_t property) const;

    // The events this connection has received, 32 bytes each, after a round
    // trip: every event caused by requests the server handled before it.
    QList<QByteArray> takeEvents();

    // One request with a reply on any connection: once it returns, the server
    // has handled everything sent before it on that connection.
    static void roundTrip(xcb_connection_t *connection);

private:
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
};

#endif
