#include "themelog.h"

#include "regularfile.h"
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

namespace {

// Whether "@Variant(" or "@DateTime(" occurs anywhere in `data`. Most files
// hold no "@" at all, which one memchr over the file tells.
bool holdsSerialisedValue(const QByteArray &data)
{
    const char *at = data.constData();
    const char *const end = at + data.size();
    while ((at = static_cast<const char *>(std::memchr(at, '@', size_t(end - at))))) {
        ++at;
        const size_t left = size_t(end - at);
        if ((left >= 8 && std::memcmp(at, "Variant(", 8) == 0) || (left >= 9 && std::memcmp(at, "DateTime(", 9) == 0))
            return true;
    }
    return false;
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

bool filesRead(const SettingsFile &file)
{
    const bool debug = zelSettingsLog().isDebugEnabled();
    bool serialised = false;
    const QVector<SettingsFile::FileStatus> statuses = file.fileStatuses();
    for (const SettingsFile::FileStatus &status : statuses) {
        switch (status.state) {
        case SettingsFile::FileState::Read:
            if (debug) {
                qCDebug(zelSettingsLog).noquote()
                    << "read" << status.path << status.size << "bytes, modified"
                    << QFileInfo(status.path).lastModified().toString(Qt::ISODateWithMs);
            }
            // The reader does not keep its bytes; a second read of a file
            // this small costs far less than an origin per key.
            if (!debug && !serialised && status.size > 0) {
                serialised = holdsSerialisedValue(RegularFile::read(status.path, SettingsFile::maximumFileSize).data);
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
            warnOnce(zelSettingsLog(),
                     QStringLiteral("%1 is not read (%2): its settings do not apply").arg(status.path, reason));
            break;
        }
        }
    }
    return debug || serialised;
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
    if (zelSettingsLog().isDebugEnabled()) {
        qCDebug(zelSettingsLog).noquote()
            << group + key << "=" << SettingsDescription::value(value) << "from" << SettingsDescription::origin(origin);
    }
    return value;
}

void valueLimited(const SettingsFile &file, QLatin1String group, const QString &key, const QString &given,
                  const QString &used)
{
    warnOnce(zelSettingsLog(), QStringLiteral("%1 (%2) is %3, out of bounds: %4 is used")
                                   .arg(group + key, SettingsDescription::origin(file.origin(key)), given, used));
}

} // namespace ThemeLog
