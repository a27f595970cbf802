#ifndef ININAME_H
#define ININAME_H

#include <QString>

// Key and section names as they are written in an INI file: a backslash
// stands for the group separator "/", and "%XX" or "%UXXXX" (hexadecimal)
// for one UTF-16 code unit. Anything else is the name's own text.
class IniName
{
public:
    // The name of the trimmed, decoded text of a key or section.
    static QString decode(const QString &text);
    // A key as a program asks for it: runs of "/" are one, none at the ends.
    static QString normalized(const QString &key);
};

#endif
