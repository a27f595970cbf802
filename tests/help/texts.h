#ifndef TEXTS_H
#define TEXTS_H

#include <QString>
#include <QStringList>

#include <initializer_list>

// Short spellings for the many literal rows of the help tests.
inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << u(item);
    return result;
}

#endif
