/*
 * Keeps one process-wide flag so that entering the namespace and mounting the tmpfs happen once;
 * after a success, later calls add no second mount.
 */
#include "privatedocs.h"

#include "privatemounts.h"

namespace {
bool active = false;
} // namespace

bool PrivateDocumentation::enter()
{
    if (!active)
        active = PrivateMounts::enter() && PrivateMounts::mountTmpfs(QStringLiteral("/usr/share/doc"));
    return active;
}

bool PrivateDocumentation::isActive()
{
    return active;
}

QString PrivateDocumentation::failure()
{
    return PrivateMounts::failure();
}

QString PrivateDocumentation::collectionRoot()
{
    return QStringLiteral("/usr/share/doc/zel/qthelp");
}
