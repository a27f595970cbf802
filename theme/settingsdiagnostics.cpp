/*
 * Gathers the state and bytes of each settings file once, at construction, and answers later
 * questions from that copy alone. The constructor fills two lists in step, one entry a path, and
 * leaves the bytes empty for a file that was not read. A look-up walks the files in the order
 * given and scans their lines: the last matching line decides within a file, and the first file
 * whose deciding line is not serialised gives the origin.
 */
#include "settingsdiagnostics.h"

#include "settingsfile.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a regular file of a size the reader takes gave it nothing.
int openError(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    // The file opens after all, so errno has nothing to tell; EIO stands for a failure whose cause
    // is no longer visible.
    return EIO;
}

} // namespace

SettingsDiagnostics::SettingsDiagnostics(const QStringList &paths)
{
    statuses.reserve(paths.size());
    contents.reserve(paths.size());
    for (const QString &path : paths) {
        FileStatus status;
        status.path = path;
        QByteArray data = SettingsFile::readRegularFile(path);
        const QByteArray name = QFile::encodeName(path);
        struct stat info;
        if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
            // A path that leads nowhere is an ordinary case and carries no error; another failure
            // of stat(), such as EACCES, keeps its errno.
            status.state = errno == ENOENT || errno == ENOTDIR || name.isEmpty() ? FileState::Missing
                                                                                 : FileState::Unreadable;
            status.error = status.state == FileState::Missing ? 0 : errno;
        } else {
            // Type is checked before size, and size before content: null data for a file of 0
            // bytes still counts as read, while for a larger one it means that reading failed.
            status.size = info.st_size;
            if (!S_ISREG(info.st_mode))
                status.state = FileState::NotRegular;
            else if (info.st_size > SettingsFile::maximumFileSize)
                status.state = FileState::TooLarge;
            else if (data.isNull() && info.st_size > 0)
                status.state = FileState::Unreadable, status.error = openError(name);
            else
                status.state = FileState::Read;
        }
        if (status.state == FileState::Read && (data.contains("@Variant(") || data.contains("@DateTime(")))
            serialised = true;
        statuses.append(status);
        // Appended even when empty, since origin() uses one index for both lists.
        contents.append(status.state == FileState::Read ? data : QByteArray());
    }
}

SettingsDiagnostics::KeyOrigin SettingsDiagnostics::origin(const QString &key) const
{
    KeyOrigin result;
    for (int i = 0; i < statuses.size(); ++i) {
        if (statuses.at(i).state != FileState::Read)
            continue;
        const QList<QByteArray> lines = contents.at(i).split('\n');
        QString section;
        int foundLine = 0;
        bool foundSerialised = false;
        for (int n = 0; n < lines.size(); ++n) {
            const QByteArray line = lines.at(n).trimmed();
            if (line.startsWith('[') && line.endsWith(']')) {
                section = QString::fromUtf8(line.mid(1, line.size() - 2).trimmed());
                continue;
            }
            const int equals = line.indexOf('=');
            if (equals <= 0 || line.startsWith(';') || line.startsWith('#'))
                continue;
            QString name = QString::fromUtf8(line.left(equals).trimmed());
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const bool general = section.isEmpty() || section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            const QString full = general ? name : section + QLatin1Char('/') + name;
            // Only the section's part is compared without regard to case. For "style" under [qt],
            // full is "qt/style" and sectionLength is 2, so the key "Qt/style" matches but
            // "Qt/Style" does not. Keys under General have no such part.
            const int sectionLength = general ? 0 : section.size();
            const QStringView fullView(full);
            const QStringView keyView(key);
            if (full.size() != key.size()
                || fullView.left(sectionLength).compare(keyView.left(sectionLength), Qt::CaseInsensitive) != 0
                || fullView.mid(sectionLength) != keyView.mid(sectionLength))
                continue;
            // A later line of the same key wins, as it does for the reader.
            const QByteArray value = line.mid(equals + 1).trimmed();
            // Lines count from 1, which leaves 0 to mean that this file lacks the key.
            foundLine = n + 1;
            foundSerialised = value.startsWith("@Variant(") || value.startsWith("@DateTime(");
        }
        if (foundLine == 0)
            continue;
        // A serialised value does not end the search: its file is noted and the next one is tried.
        if (foundSerialised) {
            result.passedOver.append(statuses.at(i).path);
            continue;
        }
        result.path = statuses.at(i).path;
        result.line = foundLine;
        return result;
    }
    return result;
}

QString SettingsDiagnostics::stateText(FileState state)
{
    switch (state) {
    case FileState::Read:
        return QStringLiteral("read");
    case FileState::Missing:
        return QStringLiteral("missing");
    case FileState::NotRegular:
        return QStringLiteral("not a regular file");
    case FileState::TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(SettingsFile::maximumFileSize);
    case FileState::Unreadable:
        return QStringLiteral("cannot be read");
    }
    return QString();
}
