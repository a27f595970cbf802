// What both Qt major versions ask the platform in the same way.

#include "x11platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace X11 {

bool hasSystemTrayWindow()
{
    // Asked of whatever platform runs: a platform that does not know the
    // resource answers null.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    return native && screen && native->nativeResourceForScreen("traywindow", screen);
}

} // namespace X11
