#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Reads INI settings files the way QSettings reads them, for the values a
// theme takes from them: strings, string lists, byte arrays and whatever
// QVariant converts those to. QSettings decodes every value of a group as it
// parses it, "@Variant(...)" included, which runs QDataStream over bytes from
// the file: a few bytes can make it allocate without bound or crash. The
// settings files a theme reads come from other programs and from third-party
// desktop themes, so they are read here instead, with the same grammar and the
// same lookup, and a value QSettings would have to deserialise counts as
// absent from its file.
//
// Only regular files up to maximumFileSize are read; anything else (a FIFO, a
// device, a directory, a larger file) counts as missing, so reading never
// blocks and never costs more than a few times that size.
class SettingsFile
{
public:
    static constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

    // One INI file, as QSettings(path, QSettings::IniFormat) reads it.
    explicit SettingsFile(const QString &path);
    // Several files: a key comes from the first file that has it.
    explicit SettingsFile(const QStringList &paths);

    // The files of QSettings(QSettings::UserScope, organization), in the order
    // in which it looks a key up: the user's file, then one file in each
    // system configuration directory.
    static QStringList userScopePaths(const QString &organization);

    void beginGroup(const QString &prefix);
    void endGroup();

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;

    // The contents of a regular file of at most maximumFileSize bytes; null
    // for anything else, a file that cannot be opened included.
    static QByteArray readRegularFile(const QString &path);

private:
    struct Source
    {
        QByteArray data;
        QMap<QString, QByteArray> unparsedSections;
        QMap<QString, QVariant> values;
    };

    void load(const QStringList &paths);
    void parseSectionFor(Source &source, const QString &key) const;
    void updateGroupPrefix();

    mutable QVector<Source> sources;
    bool utf8 = false;
    QVector<QString> groups;
    // The groups joined, each followed by a slash.
    QString groupPrefix;
};

#endif
