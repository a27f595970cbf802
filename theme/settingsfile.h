#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class SettingsSource;
struct RegularFile;

// Reads INI settings files the way QSettings reads them, for the values a
// theme takes from them: strings, string lists, byte arrays and whatever
// QVariant converts those to. QSettings decodes every value of a group as it
// parses it, "@Variant(...)" included, which runs QDataStream over bytes from
// the file: a few bytes can make it allocate without bound or crash. The
// settings files a theme reads come from other programs and from third-party
// desktop themes, so they are read here instead, with the same grammar and the
// same look-up, and a value QSettings would have to deserialise counts as
// absent from its file.
//
// Only regular files up to maximumFileSize are read; anything else (a FIFO, a
// device, a directory, a larger file) counts as missing, so reading never
// blocks, and its cost grows with the file's size alone.
class SettingsFile
{
public:
    static constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

    // One INI file, as QSettings(path, QSettings::IniFormat) reads it.
    explicit SettingsFile(const QString &path);
    // Several files: a key comes from the first file that has it.
    explicit SettingsFile(const QStringList &paths);
    // Files already read (RegularFile::read with maximumFileSize), in look-up order.
    explicit SettingsFile(const QVector<RegularFile> &files);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // The files of QSettings(QSettings::UserScope, organization), in the order
    // in which it looks a key up: the user's file, then one file in each
    // system configuration directory.
    static QStringList userScopePaths(const QString &organization);

    void beginGroup(const QString &prefix);
    void endGroup();

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;

    // Reader diagnostics, for reports on why a setting does not apply. None
    // of them changes what value() answers.
    enum class FileState { Read, Missing, NotRegular, TooLarge, Unreadable };
    struct FileStatus
    {
        QString path;
        FileState state = FileState::Missing;
        qint64 size = -1;
        int error = 0; // errno when Unreadable
    };
    // One per file, in look-up order.
    QVector<FileStatus> fileStatuses() const;
    // Whether a file read holds "@Variant(" or "@DateTime(" anywhere, so that
    // a key may hold a value that counts as absent.
    bool mentionsSerialisedValues() const;

    struct KeyOrigin
    {
        QString path; // the file whose value value() answered; empty when none has the key
        int line = 0; // 1-based line of that key in the file
        QStringList passedOver; // files, in look-up order, where the key holds a value that counts as absent
    };
    // The key taken relative to the current group, as value() takes it.
    KeyOrigin origin(const QString &key) const;

private:
    const QString &fullKey(const QString &key) const;

    // Each file keeps the state of QSettings' lazy look-up, which value()
    // advances.
    std::vector<std::unique_ptr<SettingsSource>> sources;
    QStringList groups;
    // The groups joined, each followed by a slash.
    QString groupPrefix;
    mutable QString lookedUp;
};

#endif
