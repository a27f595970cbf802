#ifndef THEMELOG_H
#define THEMELOG_H

#include "settingsfile.h"

#include <QLatin1String>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

// The theme's own logging categories. Warnings are on and say only what is
// wrong with the desktop's configuration or installation; debug messages are
// off until QT_LOGGING_RULES turns them on, e.g. "zel.theme.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(zelSettingsLog) // "zel.theme.settings": files and keys read
Q_DECLARE_LOGGING_CATEGORY(zelReloadLog)   // "zel.theme.reload": reloads and what they changed
Q_DECLARE_LOGGING_CATEGORY(zelTrayLog)     // "zel.theme.tray": the tray icon chosen

namespace ThemeLog {

// Writes `message` as a warning of `category` unless this process has said
// the same already: a broken file stays broken across every reload, and
// every application would otherwise repeat it at each change the desktop
// announces.
void warnOnce(const QLoggingCategory &category, const QString &message);

// The files of one settings source: a debug line each, and a warning for a
// file that is there but refused. Returns whether a key's origin needs to be
// asked for each key read: while debug is on, or where a file that was read
// holds a serialised value somewhere. Asking costs more than reading the key.
bool filesRead(const SettingsFile &file);

// `value`, read for `key` of the current group of `file`, passed through.
// With `traced` (what filesRead returned), a debug line with its origin and
// a warning where a file's serialised value was passed over. `group` ("Qt/")
// only names the key in messages.
QVariant keyRead(bool traced, const SettingsFile &file, QLatin1String group, const QString &key, const QVariant &value);

// A value of `key` (in the current group of `file`) that the theme kept
// within its bounds: `given` as read, `used` as taken.
void valueLimited(const SettingsFile &file, QLatin1String group, const QString &key, const QString &given,
                  const QString &used);

} // namespace ThemeLog

#endif
