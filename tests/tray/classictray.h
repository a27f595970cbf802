#ifndef CLASSICTRAY_H
#define CLASSICTRAY_H

#include "testqt.h"
#include "x11client.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

// Whether a classic X11 tray runs on the primary screen, found the way Qt's
// own tray embedding looks for it.
inline bool classicTrayFound()
{
    void *tray = QGuiApplication::platformNativeInterface()->nativeResourceForScreen(
        "traywindow", QGuiApplication::primaryScreen());
    // Qt now follows the tray window; that must reach the server before the
    // window can go, or Qt would never hear of its end.
    X11Client::roundTrip(TestQt::applicationConnection());
    return tray != nullptr;
}

#endif
