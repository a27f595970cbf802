#ifndef X11PLATFORM_H
#define X11PLATFORM_H

// The one place that knows how this Qt reaches the X server. Code outside x11/
// asks only the questions below; the X connection itself stays in x11/.
namespace X11 {

// True when the application runs on Qt's X11 platform ("xcb").
bool isPlatformX11();

// True when the application has an Xlib display as well, whose name is the
// string the display was opened with.
bool hasDisplay();

// True when a classic X11 system tray runs for the primary screen: the xcb
// platform hands out its window as the screen resource "traywindow". False
// without a platform native interface or a screen, and on platforms that have
// no such resource.
bool hasSystemTrayWindow();

} // namespace X11

#endif
