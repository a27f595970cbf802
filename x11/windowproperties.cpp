#include "windowproperties.h"

#include "atoms_p.h"
#include "x11log.h"
#include "x11platform_p.h"
#include "xcbreply_p.h"

namespace X11 {

void setDesktopFileProperty(WId window, const QByteArray &utf8Name)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return;
    const xcb_atom_t property = atom(QByteArrayLiteral("_KDE_NET_WM_DESKTOP_FILE"));
    if (property == XCB_ATOM_NONE)
        return;
    const xcb_atom_t utf8String = atom(QByteArrayLiteral("UTF8_STRING"));
    if (utf8String == XCB_ATOM_NONE)
        return;

    // A request beyond the server's limit makes xcb shut the whole connection
    // down, which would take the application with it. The length word that
    // BIG-REQUESTS adds counts against the server's limit but not against
    // xcb's: without it here, a name just below xcb's limit draws BadLength.
    const quint64 maximumBytes = quint64(xcb_get_maximum_request_length(connection)) * 4;
    if (quint64(utf8Name.size()) + sizeof(xcb_change_property_request_t) + 4 > maximumBytes) {
        qCDebug(zelX11Log) << "window" << window << "left untagged: its desktop-file name is longer than a request";
        return;
    }
    qCDebug(zelX11Log) << "window" << window << "tagged with the desktop-file name" << utf8Name;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), property, utf8String, 8,
                        uint32_t(utf8Name.size()), utf8Name.constData());
}

std::optional<QByteArray> desktopFileProperty(WId window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return std::nullopt;
    // An atom that no client has made yet cannot name a property that is set.
    const xcb_atom_t property = existingAtom(QByteArrayLiteral("_KDE_NET_WM_DESKTOP_FILE"));
    const xcb_atom_t utf8String = existingAtom(QByteArrayLiteral("UTF8_STRING"));
    if (property == XCB_ATOM_NONE || utf8String == XCB_ATOM_NONE)
        return std::nullopt;

    // The reply comes after every request sent before it, the tagging included.
    const auto cookie = xcb_get_property(connection, false, xcb_window_t(window), property, utf8String, 0, 1024);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != utf8String || reply->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool isScreenRoot(WId window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return false;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen)) {
        if (screen.data->root == xcb_window_t(window))
            return true;
    }
    return false;
}

WId clientLeaderOf(WId window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return 0;
    const xcb_atom_t clientLeader = atom(QByteArrayLiteral("WM_CLIENT_LEADER"));
    if (clientLeader == XCB_ATOM_NONE)
        return 0;

    const auto cookie = xcb_get_property(connection, false, xcb_window_t(window), clientLeader, XCB_ATOM_WINDOW, 0, 1);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // The property may have been written by anyone: only a 32-bit WINDOW value
    // is read, never more bytes than the server sent.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || reply->value_len < 1
        || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

QByteArray settingsPropertyName()
{
    const QByteArray display = displayName();
    return display.isEmpty() ? QByteArray() : QByteArray("_QT_SETTINGS_TIMESTAMP_").append(display);
}

std::optional<QByteArray> rootWindowProperty(const QByteArray &name)
{
    xcb_connection_t *connection = X11::connection();
    const xcb_atom_t property = existingAtom(name);
    if (!connection || property == XCB_ATOM_NONE)
        return std::nullopt;
    const auto cookie = xcb_get_property(connection, false, rootWindow(), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

} // namespace X11
