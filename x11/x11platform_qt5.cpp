// Qt 5: the connection, the display and the root window come from X11 Extras.

#include "x11platform.h"
#include "x11platform_p.h"

#include <QGuiApplication>
#include <QX11Info>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace X11 {

bool isPlatformX11()
{
    return QX11Info::isPlatformX11();
}

bool hasDisplay()
{
    return QX11Info::display() != nullptr;
}

xcb_connection_t *connection()
{
    return QX11Info::connection();
}

QByteArray displayName()
{
    Display *display = QX11Info::display();
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

xcb_window_t rootWindow()
{
    return xcb_window_t(QX11Info::appRootWindow(0));
}

} // namespace X11
