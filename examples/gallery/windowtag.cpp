#include "windowtag.h"

#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t existingAtom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::optional<QByteArray> readDesktopFileTag(const QWindow *window)
{
    if (!QX11Info::isPlatformX11() || !window || !window->handle())
        return std::nullopt;
    xcb_connection_t *connection = QX11Info::connection();
    // An atom that no client has made yet cannot name a property of ours.
    const xcb_atom_t property = existingAtom(connection, "_KDE_NET_WM_DESKTOP_FILE");
    const xcb_atom_t utf8 = existingAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return std::nullopt;

    // The reply comes after every request sent before it, the theme's tagging included.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, xcb_window_t(window->winId()), property, utf8, 0, 1024),
        nullptr));
    if (!reply || reply->type != utf8 || reply->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}
