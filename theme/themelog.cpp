/*
 * Turns what the settings reader reports into log output: debug lines for files and keys, and
 * warnings that are not repeated within a process. For each settings source filesRead() comes
 * first, and its result goes to keyRead() with every key, so that origins are looked up only where
 * there may be something to report. The warnings all pass through warnOnce(), which locks its
 * record of what was said.
 */
#include "themelog.h"

#include "settingsdescription.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cstring>

Q_LOGGING_CATEGORY(zelSettingsLog, "zel.theme.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(zelReloadLog, "zel.theme.reload", QtWarningMsg)
Q_LOGGING_CATEGORY(zelTrayLog, "zel.theme.tray", QtWarningMsg)

namespace ThemeLog {

void warnOnce(const QLoggingCategory &category, const QString &message)
{
    // Returning before the message is recorded lets it still appear if the category is enabled
    // later.
    if (!category.isWarningEnabled())
        return;
    // Faults are rare; the lock is taken only for one.
    static QMutex mutex;
    static QSet<QString> said;
    {
        // The lock ends with this block, before the message is written, so a message handler that
        // calls warnOnce() itself does not deadlock.
        const QMutexLocker locker(&mutex);
        // With the category in the key, the same text can be said once in each category.
        const QString key = QLatin1String(category.categoryName()) + QLatin1Char(' ') + message;
        if (said.contains(key))
            return;
        said.insert(key);
    }
    qCWarning(category).noquote() << message;
}

bool filesRead(const SettingsFile &file)
{
    const bool debug = zelSettingsLog().isDebugEnabled();
    const QVector<SettingsFile::FileStatus> statuses = file.fileStatuses();
    for (const SettingsFile::FileStatus &status : statuses) {
        switch (status.state) {
        case SettingsFile::FileState::Read:
            if (debug) {
                // The modification time is asked for now, so it may be newer than the bytes that
                // were read.
                qCDebug(zelSettingsLog).noquote()
                    << "read" << status.path << status.size << "bytes, modified"
                    << QFileInfo(status.path).lastModified().toString(Qt::ISODateWithMs);
            }
            break;
        case SettingsFile::FileState::Missing:
            if (debug)
                qCDebug(zelSettingsLog).noquote() << "missing" << status.path;
            break;
        case SettingsFile::FileState::NotRegular:
        case SettingsFile::FileState::TooLarge:
        case SettingsFile::FileState::Unreadable: {
            QString reason = SettingsDescription::fileState(status.state);
            if (status.error != 0)
                reason += QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(status.error));
            // Passing both texts to one arg() call keeps a "%2" within the path from being
            // replaced.
            warnOnce(zelSettingsLog(),
                     QStringLiteral("%1 is not read (%2): its settings do not apply").arg(status.path, reason));
            break;
        }
        }
    }
    // Origins are looked up only where a value may be passed over: a file
    // mentioning none costs one scan of its bytes instead of an origin per key.
    return debug || file.mentionsSerialisedValues();
}

QVariant keyRead(bool traced, const SettingsFile &file, QLatin1String group, const QString &key, const QVariant &value)
{
    if (!traced)
        return value;
    const SettingsFile::KeyOrigin origin = file.origin(key);
    for (const QString &path : origin.passedOver) {
        warnOnce(zelSettingsLog(),
                 QStringLiteral("%1 in %2 holds a serialised value (@Variant or @DateTime), which is not read: "
                                "the key counts as absent from that file")
                     .arg(group + key, path));
    }
    // Tested separately, because traced is also true when debug is off and a file merely mentions
    // a serialised value.
    if (zelSettingsLog().isDebugEnabled()) {
        qCDebug(zelSettingsLog).noquote()
            << group + key << "=" << SettingsDescription::value(value) << "from" << SettingsDescription::origin(origin);
    }
    return value;
}

void valueLimited(const SettingsFile &file, QLatin1String group, const QString &key, const QString &given,
                  const QString &used)
{
    // The origin is looked up at each call, even when the message turns out to have been said
    // before.
    warnOnce(zelSettingsLog(), QStringLiteral("%1 (%2) is %3, out of bounds: %4 is used")
                                   .arg(group + key, SettingsDescription::origin(file.origin(key)), given, used));
}

} // namespace ThemeLog
