/*
 * Turns what the settings reader reports into short texts. Each function depends on its argument
 * alone and answers the odd cases too: a state without a case of its own gives a null string.
 */
#include "settingsdescription.h"

#include <QStringList>

namespace SettingsDescription {

QString fileState(SettingsFile::FileState state)
{
    switch (state) {
    case SettingsFile::FileState::Read:
        return QStringLiteral("read");
    case SettingsFile::FileState::Missing:
        return QStringLiteral("missing");
    case SettingsFile::FileState::NotRegular:
        return QStringLiteral("not a regular file");
    case SettingsFile::FileState::TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(SettingsFile::maximumFileSize);
    case SettingsFile::FileState::Unreadable:
        return QStringLiteral("cannot be read");
    }
    return QString();
}

QString origin(const SettingsFile::KeyOrigin &origin)
{
    if (origin.path.isEmpty())
        return QStringLiteral("default");
    return origin.path + QLatin1Char(':') + QString::number(origin.line);
}

QString value(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(none)");
    // toString() has no text for a list of several strings, so a list is joined first; an empty
    // list gives an empty string, not "(none)".
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

} // namespace SettingsDescription
