#ifndef X11PLATFORM_P_H
#define X11PLATFORM_P_H

#include <QByteArray>

#include <xcb/xcb.h>

// How this Qt hands out its X connection. Qt 5 has the xcb platform's native
// interface, Qt 6 QNativeInterface::QX11Application; each Qt major version
// implements these in a file of its own (x11platform_qt5.cpp, _qt6.cpp).
namespace X11 {

// The application's xcb connection, or null off X11.
xcb_connection_t *connection();

// The name string of the application's Xlib display exactly as it was opened
// (":1" and ":1.0" differ), or empty without a display.
QByteArray displayName();

// The root window of screen 0, or none.
xcb_window_t rootWindow();

} // namespace X11

#endif
