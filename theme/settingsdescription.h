#ifndef SETTINGSDESCRIPTION_H
#define SETTINGSDESCRIPTION_H

#include "settingsfile.h"

#include <QString>
#include <QVariant>

// How the log lines and the report program word what the settings reader
// found, so that both say the same.
namespace SettingsDescription {

// "read", "missing", or why a file that is there was refused.
QString fileState(SettingsFile::FileState state);

// "path:line", or "default" where no file holds the key.
QString origin(const SettingsFile::KeyOrigin &origin);

// A value as read: lists joined with ", ", nothing as "(none)".
QString value(const QVariant &value);

} // namespace SettingsDescription

#endif
