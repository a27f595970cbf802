#ifndef THEMELOG_H
#define THEMELOG_H

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

class SettingsDiagnostics;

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
// file that is there but refused.
void filesRead(const SettingsDiagnostics &files);

// `value`, read for `key` in `group` ("Qt/") from `files`, passed through: a
// debug line with its origin, and a warning where a file's serialised value
// was passed over. Costs a test and a return while debug is off and no file
// holds a serialised value.
QVariant keyRead(const SettingsDiagnostics &files, QLatin1String group, const QString &key, const QVariant &value);

// A value of `key` that the theme kept within its bounds: `given` as read,
// `used` as taken.
void valueLimited(const SettingsDiagnostics &files, const QString &key, const QString &given, const QString &used);

// How a value reads in a log line or the report.
QString valueText(const QVariant &value);

} // namespace ThemeLog

#endif
