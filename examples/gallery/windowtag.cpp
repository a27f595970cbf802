/*
 * Looks up the desktop-file property of a window on X11.
 */
#include "windowtag.h"

#include "windowproperties.h"
#include "x11platform.h"

#include <QWindow>

std::optional<QByteArray> readDesktopFileTag(const QWindow *window)
{
    // Without the handle check, winId() would create the native window as a side effect.
    if (!X11::isPlatformX11() || !window || !window->handle())
        return std::nullopt;
    return X11::desktopFileProperty(window->winId());
}
