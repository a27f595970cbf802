#ifndef REGULARFILE_H
#define REGULARFILE_H

#include "settingsfile.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

// The contents of a settings file, read only when it is a regular file of at
// most a given size. A FIFO would block the reader in open(), a device or a
// sparse file could hand it gigabytes: such files count as not there.
struct RegularFile
{
    QByteArray data;
    SettingsFile::FileStatus status;

    static RegularFile read(const QString &path, qint64 maximumSize);
    static QVector<RegularFile> readAll(const QStringList &paths, qint64 maximumSize);

    // The same bytes, and the same account of the file.
    bool operator==(const RegularFile &other) const;
    bool operator!=(const RegularFile &other) const { return !(*this == other); }
};

#endif
