/*
 * Moves the process into its own mount namespace and then mounts over system paths inside it.
 * enter() has to succeed first, because both mount functions return false without a system call
 * until the shared flag is set. A system call that fails leaves its description and errno text in
 * one shared string, which failure() returns.
 */
#include "privatemounts.h"

#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
bool active = false;
QString reason = QStringLiteral("PrivateMounts::enter() was not called");

// Takes the cause from errno, so nothing that changes errno may come between the failing call and
// this one.
bool fail(const QString &what)
{
    reason = what + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool writeFile(const char *path, const QByteArray &contents)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    // close() may overwrite errno, which fail() reads after this function returns.
    const int error = errno;
    ::close(fd);
    errno = error;
    return written;
}
} // namespace

bool PrivateMounts::enter()
{
    if (active)
        return true;
    // Read before unshare(), because in a new user namespace without maps these calls no longer
    // give the outside ids.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return fail(QStringLiteral("unshare(CLONE_NEWNS)"));
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return fail(QStringLiteral("an unprivileged user and mount namespace (unshare(CLONE_NEWUSER | CLONE_NEWNS))"));
        // The group map may only be written once setgroups is off.
        if (!writeFile("/proc/self/setgroups", "deny"))
            return fail(QStringLiteral("/proc/self/setgroups"));
        // The fields are inside id, outside id and length: uid 1000 gives "0 1000 1", root inside
        // and 1000 outside.
        if (!writeFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1\n"))
            return fail(QStringLiteral("/proc/self/uid_map"));
        if (!writeFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1\n"))
            return fail(QStringLiteral("/proc/self/gid_map"));
    }
    // Without this, mounts below could propagate back to the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail(QStringLiteral("making / private"));
    active = true;
    return true;
}

bool PrivateMounts::isActive()
{
    return active;
}

QString PrivateMounts::failure()
{
    return reason;
}

bool PrivateMounts::mountTmpfs(const QString &path)
{
    if (!active)
        return false;
    if (mount("zel-test", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=64m") != 0)
        return fail(QLatin1String("mounting a tmpfs over ") + path);
    return true;
}

bool PrivateMounts::bindFile(const QString &source, const QString &target)
{
    if (!active)
        return false;
    if (mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND, nullptr)
        != 0)
        return fail(QLatin1String("binding ") + source + QLatin1String(" over ") + target);
    return true;
}
