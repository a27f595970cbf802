// Qt 5: the connection, the display and the root window are resources of the
// xcb platform's native interface. They are what X11 Extras' QX11Info reads;
// asked directly, the plugin loads no extra library for them.

#include "x11platform.h"
#include "x11platform_p.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace X11 {

namespace {

QPlatformNativeInterface *nativeInterface()
{
    return QCoreApplication::instance() ? QGuiApplication::platformNativeInterface() : nullptr;
}

void *integrationResource(const char *name)
{
    QPlatformNativeInterface *native = nativeInterface();
    return native ? native->nativeResourceForIntegration(QByteArray(name)) : nullptr;
}

Display *display()
{
    return static_cast<Display *>(integrationResource("display"));
}

} // namespace

bool isPlatformX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool hasDisplay()
{
    return display() != nullptr;
}

xcb_connection_t *connection()
{
    return static_cast<xcb_connection_t *>(integrationResource("connection"));
}

QByteArray displayName()
{
    Display *xDisplay = display();
    return xDisplay ? QByteArray(DisplayString(xDisplay)) : QByteArray();
}

xcb_window_t rootWindow()
{
    // The root window of the screen on X screen ("virtual desktop") 0.
    QPlatformNativeInterface *native = nativeInterface();
    if (!native)
        return XCB_WINDOW_NONE;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("virtualdesktopnumber"), screen)) == 0)
            return xcb_window_t(reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("rootwindow"), screen)));
    }
    return XCB_WINDOW_NONE;
}

} // namespace X11
