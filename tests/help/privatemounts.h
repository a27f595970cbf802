#ifndef PRIVATEMOUNTS_H
#define PRIVATEMOUNTS_H

#include <QString>

// A mount namespace of this process's own, so that a test can put files at
// fixed system paths (the help collections, runuser) while the machine stays
// untouched; everything the process starts later shares it. As root it is a
// plain mount namespace. As another user it lies inside a new user namespace,
// where the kernel allows one, in which this process is root (uid and gid 0,
// mapped to its own ids outside, as "unshare -r -m" does). Call enter()
// first in main(), before any thread exists.
class PrivateMounts
{
public:
    static bool enter();
    static bool isActive();
    // Why there is no private mount namespace, for QSKIP and messages.
    static QString failure();

    // Both need enter() first.
    static bool mountTmpfs(const QString &path);
    static bool bindFile(const QString &source, const QString &target);
};

#endif
