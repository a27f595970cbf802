#ifndef X11PLATFORM_H
#define X11PLATFORM_H

// The one place that knows how this Qt reaches the X server. Code outside x11/
// asks only the question below; the X connection itself stays in x11/.
namespace X11 {

// True when the application runs on Qt's X11 platform ("xcb").
bool isPlatformX11();

// True when the application has an Xlib display as well, whose name is the
// string the display was opened with.
bool hasDisplay();

} // namespace X11

#endif
