#ifndef PRIVATEDOCS_H
#define PRIVATEDOCS_H

#include <QString>

// The desktop's help collections live at a fixed path under /usr. This
// process (and everything it starts) gets a private mount namespace
// (privatemounts.h) with an empty tmpfs over /usr/share/doc, so a test can
// put collections there while the machine itself stays untouched. Call
// enter() first in main(), before any thread exists.
class PrivateDocumentation
{
public:
    static bool enter();
    static bool isActive();
    // Why there is no private documentation directory, for QSKIP.
    static QString failure();

    static QString collectionRoot(); // "/usr/share/doc/zel/qthelp"
};

#endif
