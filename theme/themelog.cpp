#include "themelog.h"

#include "settingsdiagnostics.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <cstring>

Q_LOGGING_CATEGORY(zelSettingsLog, "zel.theme.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(zelReloadLog, "zel.theme.reload", QtWarningMsg)
Q_LOGGING_CATEGORY(zelTrayLog, "zel.theme.tray", QtWarningMsg)

namespace ThemeLog {

namespace {

QString originText(const SettingsDiagnostics::KeyOrigin &origin)
{
    if (origin.path.isEmpty())
        return QStringLiteral("default");
    return origin.path + QLatin1Char(':') + QString::number(origin.line);
}

} // namespace

void warnOnce(const QLoggingCategory &category, const QString &message)
{
    if (!category.isWarningEnabled())
        return;
    // Faults are rare; the lock is taken only for one.
    static QMutex mutex;
    static QSet<QString> said;
    {
        const QMutexLocker locker(&mutex);
        const QString key = QLatin1String(category.categoryName()) + QLatin1Char(' ') + message;
        if (said.contains(key))
            return;
        said.insert(key);
    }
    qCWarning(category).noquote() << message;
}

void filesRead(const SettingsDiagnostics &files)
{
    const bool debug = zelSettingsLog().isDebugEnabled();
    for (const SettingsDiagnostics::FileStatus &file : files.fileStatuses()) {
        switch (file.state) {
        case SettingsDiagnostics::FileState::Read:
            if (debug) {
                qCDebug(zelSettingsLog).noquote()
                    << "read" << file.path << file.size << "bytes, modified"
                    << QFileInfo(file.path).lastModified().toString(Qt::ISODateWithMs);
            }
            break;
        case SettingsDiagnostics::FileState::Missing:
            if (debug)
                qCDebug(zelSettingsLog).noquote() << "missing" << file.path;
            break;
        case SettingsDiagnostics::FileState::NotRegular:
        case SettingsDiagnostics::FileState::TooLarge:
        case SettingsDiagnostics::FileState::Unreadable: {
            QString reason = SettingsDiagnostics::stateText(file.state);
            if (file.error != 0)
                reason += QLatin1String(" (") + QString::fromLocal8Bit(std::strerror(file.error)) + QLatin1Char(')');
            warnOnce(zelSettingsLog(),
                     QStringLiteral("%1 is not read (%2): its settings do not apply").arg(file.path, reason));
            break;
        }
        }
    }
}

QVariant keyRead(const SettingsDiagnostics &files, QLatin1String group, const QString &relativeKey, const QVariant &value)
{
    const bool debug = zelSettingsLog().isDebugEnabled();
    if (!debug && !files.holdsSerialisedValues())
        return value;
    const QString key = group + relativeKey;
    const SettingsDiagnostics::KeyOrigin origin = files.origin(key);
    for (const QString &path : origin.passedOver) {
        warnOnce(zelSettingsLog(),
                 QStringLiteral("%1 in %2 holds a serialised value (@Variant or @DateTime), which is not read: "
                                "the key counts as absent from that file")
                     .arg(key, path));
    }
    if (debug)
        qCDebug(zelSettingsLog).noquote() << key << "=" << valueText(value) << "from" << originText(origin);
    return value;
}

void valueLimited(const SettingsDiagnostics &files, const QString &key, const QString &given, const QString &used)
{
    warnOnce(zelSettingsLog(), QStringLiteral("%1 (%2) is %3, out of bounds: %4 is used")
                                   .arg(key, originText(files.origin(key)), given, used));
}

QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(none)");
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

} // namespace ThemeLog
