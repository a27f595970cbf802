#ifndef WINDOWTAG_H
#define WINDOWTAG_H

#include <QByteArray>

#include <optional>

class QWindow;

// The window's "_KDE_NET_WM_DESKTOP_FILE" property as the X server holds it.
// Nothing when the property is missing or is not a UTF-8 string, and off X11.
std::optional<QByteArray> readDesktopFileTag(const QWindow *window);

#endif
