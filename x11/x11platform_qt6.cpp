// Qt 6: the connection and the display come from Qt Gui's native interface;
// Qt 6 has no X11 Extras, and so no call for the root window either.

#include "x11platform.h"
#include "x11platform_p.h"

#include <QGuiApplication>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace X11 {

namespace {

QNativeInterface::QX11Application *x11Application()
{
    // Null off xcb, and before the platform integration exists.
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

} // namespace

bool isPlatformX11()
{
    // What Qt 5's QX11Info asks, and answerable while Qt is still creating the theme.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool hasDisplay()
{
    QNativeInterface::QX11Application *application = x11Application();
    return application && application->display();
}

xcb_connection_t *connection()
{
    QNativeInterface::QX11Application *application = x11Application();
    return application ? application->connection() : nullptr;
}

QByteArray displayName()
{
    QNativeInterface::QX11Application *application = x11Application();
    Display *display = application ? application->display() : nullptr;
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

xcb_window_t rootWindow()
{
    // Screen 0, as Qt 5's QX11Info::appRootWindow(0) gives it.
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_WINDOW_NONE;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.rem)
        return XCB_WINDOW_NONE;
    return screens.data->root;
}

} // namespace X11
