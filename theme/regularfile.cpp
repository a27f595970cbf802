/*
 * Reads whole settings files into memory and records how each attempt went. A path passes stat()
 * first, so that a FIFO or device is turned away before open(), and the opened descriptor is then
 * checked again by the same rules. Bytes are read to the end of the file or one byte past the
 * limit, whichever comes first. A file that is refused or fails comes back with null data and a
 * status, so one bad path does not stop a batch.
 */
#include "regularfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    const int fd;
};

// Records what stat() or fstat() said; true when the file is to be read.
bool admits(SettingsFile::FileStatus &status, const struct stat &info, qint64 maximumSize)
{
    // The size is stored even for a refused file, so its status can tell how large it was. Exactly
    // maximumSize bytes still pass.
    status.size = info.st_size;
    if (!S_ISREG(info.st_mode))
        status.state = SettingsFile::FileState::NotRegular;
    else if (info.st_size > maximumSize)
        status.state = SettingsFile::FileState::TooLarge;
    else
        status.state = SettingsFile::FileState::Read;
    return status.state == SettingsFile::FileState::Read;
}

} // namespace

RegularFile RegularFile::read(const QString &path, qint64 maximumSize)
{
    RegularFile file;
    file.status.path = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0) {
        // stat() is not called for an empty name, so errno would be stale; ENOENT puts it with the
        // paths that do not exist.
        const int error = name.isEmpty() ? ENOENT : errno;
        if (error != ENOENT && error != ENOTDIR) {
            file.status.state = SettingsFile::FileState::Unreadable;
            file.status.error = error;
        }
        return file;
    }
    if (!admits(file.status, info, maximumSize))
        return file;

    // The path may have been replaced since stat(): the descriptor decides.
    const Descriptor descriptor(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.fd < 0 || ::fstat(descriptor.fd, &info) != 0) {
        file.status.state = SettingsFile::FileState::Unreadable;
        // errno is copied before the return, since the Descriptor's destructor calls close(),
        // which may change it.
        file.status.error = errno;
        return file;
    }
    if (!admits(file.status, info, maximumSize))
        return file;

    // One byte more than the limit tells a file that grew since fstat().
    QByteArray data(int(info.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(descriptor.fd, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status.state = SettingsFile::FileState::Unreadable;
            file.status.error = errno;
            return file;
        }
        if (got == 0)
            break;
        // A full buffer means the file outgrew its size from fstat(): with 10 bytes expected the
        // buffer holds 11, and an 11th byte makes it 22. Growth stops at maximumSize + 1, where
        // the loop ends.
        total += got;
        if (total == data.size() && total <= maximumSize)
            data.resize(int(qMin<qint64>(maximumSize + 1, data.size() * 2)));
    }
    if (total > maximumSize) {
        file.status.state = SettingsFile::FileState::TooLarge;
        file.status.size = total;
        return file;
    }
    data.resize(int(total));
    file.status.size = total;
    file.data = std::move(data);
    // An empty file is read all the same; null stands for "not read".
    if (file.data.isNull())
        file.data = QByteArray("");
    return file;
}

QVector<RegularFile> RegularFile::readAll(const QStringList &paths, qint64 maximumSize)
{
    QVector<RegularFile> files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files.append(read(path, maximumSize));
    return files;
}

bool RegularFile::operator==(const RegularFile &other) const
{
    return status.path == other.status.path && status.state == other.status.state && status.size == other.status.size
        && status.error == other.status.error && data == other.data;
}
