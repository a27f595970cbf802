#include "privatedocs.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
bool active = false;
QString reason = QStringLiteral("PrivateDocumentation::enter() was not called");

bool fail(const char *what)
{
    reason = QLatin1String(what) + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
} // namespace

bool PrivateDocumentation::enter()
{
    if (active)
        return true;
    if (geteuid() != 0) {
        reason = QStringLiteral("a private mount namespace needs root");
        return false;
    }
    if (unshare(CLONE_NEWNS) != 0)
        return fail("unshare(CLONE_NEWNS)");
    // Without this, mounts below could propagate back to the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail("making / private");
    if (mount("zel-test-doc", "/usr/share/doc", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=64m") != 0)
        return fail("mounting a tmpfs over /usr/share/doc");
    active = true;
    return true;
}

bool PrivateDocumentation::isActive()
{
    return active;
}

QString PrivateDocumentation::failure()
{
    return reason;
}

QString PrivateDocumentation::collectionRoot()
{
    return QStringLiteral("/usr/share/doc/zel/qthelp");
}
