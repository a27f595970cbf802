/*
 * Acts as a separate X11 client with its own connection, so tests can change properties, windows
 * and selections from outside the application. xcb only buffers requests: some methods flush them,
 * which sends them off, and others make a round trip, which also waits until the server has
 * handled them. queueCardinal() does neither, so that several changes can go out together.
 */
#include "x11client.h"

#include <QScopedPointer>

#include <cstdlib>

namespace {

// xcb allocates its replies with malloc, so they have to be released with free(), not delete.
template<typename T>
using Reply = QScopedPointer<T, QScopedPointerPodDeleter>;

} // namespace

X11Client::X11Client()
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return;
    // Screen 0 on purpose: it is the one whose root the application watches.
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

X11Client::~X11Client()
{
    // Also right after a failed connect: xcb_connect() returns an error object then, not null, and
    // it too has to be disconnected.
    xcb_disconnect(c);
}

bool X11Client::isConnected() const
{
    return screen && !xcb_connection_has_error(c);
}

xcb_window_t X11Client::root() const
{
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t X11Client::atom(const QByteArray &name) const
{
    // The false creates the atom if the name is new, so XCB_ATOM_NONE here means that the request
    // failed.
    const auto cookie = xcb_intern_atom(c, false, uint16_t(name.size()), name.constData());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t X11Client::createWindow()
{
    const xcb_window_t window = xcb_generate_id(c);
    // An input-only window must have depth and border width 0. It is not mapped, so it serves just
    // as a holder of properties, selections and events.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The id is made on the client's side; after the round trip the window exists and other
    // clients can use the id.
    roundTrip(c);
    return window;
}

void X11Client::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void X11Client::selectEvents(xcb_window_t window, uint32_t mask)
{
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    // Once the server has taken the mask, changes made by other clients after this call are
    // reported to takeEvents().
    roundTrip(c);
}

void X11Client::setProperty(xcb_window_t window, xcb_atom_t property, const QByteArray &value)
{
    // The server announces the property even when the new value equals the old one.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                        uint32_t(value.size()), value.constData());
    xcb_flush(c);
}

void X11Client::deleteProperty(xcb_window_t window, xcb_atom_t property)
{
    xcb_delete_property(c, window, property);
    xcb_flush(c);
}

void X11Client::sendPropertyNotify(xcb_window_t window, xcb_atom_t property)
{
    // xcb_send_event copies 32 bytes, more than the event structure holds.
    char buffer[32] = {};
    // The property itself stays untouched; only clients that selected property changes on the
    // window get the event, marked by the server as sent.
    auto *event = reinterpret_cast<xcb_property_notify_event_t *>(buffer);
    event->response_type = XCB_PROPERTY_NOTIFY;
    event->window = window;
    event->atom = property;
    event->time = XCB_CURRENT_TIME;
    event->state = XCB_PROPERTY_NEW_VALUE;
    xcb_send_event(c, false, window, XCB_EVENT_MASK_PROPERTY_CHANGE, buffer);
    xcb_flush(c);
}

void X11Client::queueCardinal(xcb_window_t window, xcb_atom_t property, quint32 value)
{
    // Left in the output buffer until a later flush or round trip, such as sync(). Format 32 with
    // a count of 1 means one four-byte item.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

void X11Client::sync()
{
    roundTrip(c);
}

X11Client::Property X11Client::property(xcb_window_t window, xcb_atom_t property) const
{
    Property result;
    // The length limit counts four-byte units, not bytes; the false keeps the property in place
    // after reading.
    const auto cookie = xcb_get_property(c, false, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                         xcb_get_maximum_request_length(c));
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // Type none means that the property is absent. One that exists with an empty value passes and
    // gets exists set.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return result;
    result.exists = true;
    result.type = reply->type;
    result.format = reply->format;
    // The length is in bytes whatever the format: one 32-bit cardinal gives four.
    result.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.data())),
                              xcb_get_property_value_length(reply.data()));
    return result;
}

void X11Client::setSelectionOwner(xcb_atom_t selection, xcb_window_t owner)
{
    // XCB_WINDOW_NONE as owner gives the selection up. After the round trip other clients see the
    // change.
    xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    roundTrip(c);
}

xcb_window_t X11Client::selectionOwner(xcb_atom_t selection) const
{
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // No owner and a failed request both come out as XCB_WINDOW_NONE.
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

QList<xcb_window_t> X11Client::windowsWithProperty(xcb_atom_t property) const
{
    QList<xcb_window_t> found;
    // Covers the direct children of the root, not the root or deeper windows.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr));
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree.data());
    const int count = xcb_query_tree_children_length(tree.data());
    for (int i = 0; i < count; ++i) {
        // The parameter hides the method's name, hence this->. A window destroyed since the query
        // yields no reply and is passed over.
        if (this->property(children[i], property).exists)
            found.append(children[i]);
    }
    return found;
}

QList<QByteArray> X11Client::takeEvents()
{
    // Brings in the events the server produced before its reply, since polling does not wait for
    // any.
    roundTrip(c);
    QList<QByteArray> events;
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        // Keeps the 32 bytes of the wire format; xcb's own additions behind them are dropped.
        // Errors of unchecked requests turn up here too, with a first byte of 0.
        events.append(QByteArray(reinterpret_cast<const char *>(event), 32));
        std::free(event);
    }
    return events;
}

void X11Client::roundTrip(xcb_connection_t *connection)
{
    // Any request with a reply would do, and this one is cheap. The server handles a connection's
    // requests in order, so the reply shows that the earlier ones are done. On a broken connection
    // it is null, which free() accepts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
