#ifndef WINDOWPROPERTIES_H
#define WINDOWPROPERTIES_H

#include <QByteArray>
#include <QWindow>

#include <optional>

// The window properties the theme writes and reads. Each does nothing (or
// answers nothing) off X11.
namespace X11 {

// Writes `utf8Name` as the window's "_KDE_NET_WM_DESKTOP_FILE" (UTF8_STRING,
// format 8). Not flushed: it leaves with the platform's next flush. A name the
// server could not take in one request is not written.
void setDesktopFileProperty(WId window, const QByteArray &utf8Name);

// The window's "_KDE_NET_WM_DESKTOP_FILE" as the server holds it; nothing when
// it is missing or not a UTF-8 string.
std::optional<QByteArray> desktopFileProperty(WId window);

// Whether `window` is the root window of one of the server's screens: no
// application's own, and left with whatever is written on it after the
// application has gone. False off X11.
bool isScreenRoot(WId window);

// The window's WM_CLIENT_LEADER, or 0.
WId clientLeaderOf(WId window);

// The root-window property by which the desktop announces a settings change,
// "_QT_SETTINGS_TIMESTAMP_" and the display name; empty off X11.
QByteArray settingsPropertyName();

// The bytes of the root window's property `name` (any type, at most 4 KiB);
// nothing when it is not set or off X11.
std::optional<QByteArray> rootWindowProperty(const QByteArray &name);

} // namespace X11

#endif
