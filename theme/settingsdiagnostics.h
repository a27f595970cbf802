#ifndef SETTINGSDIAGNOSTICS_H
#define SETTINGSDIAGNOSTICS_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// What became of each settings file and where each key's value came from, for
// the debug log, the warnings and the report program. An interim view from
// the outside: it looks at the files the reader is given and finds a key's
// line by a plain scan of sections and keys, without quoting, escapes or
// percent-encoding. The reader of the settings files is to answer both
// questions itself; this class then only forwards them.
class SettingsDiagnostics
{
public:
    enum class FileState { Read, Missing, NotRegular, TooLarge, Unreadable };
    struct FileStatus
    {
        QString path;
        FileState state = FileState::Missing;
        qint64 size = -1;
        int error = 0; // errno of a file that could not be read
    };
    struct KeyOrigin
    {
        QString path; // empty: no file has the key, the default applies
        int line = 0;
        // Files where the key holds a serialised value that counts as absent.
        QStringList passedOver;
    };

    explicit SettingsDiagnostics(const QStringList &paths);

    const QVector<FileStatus> &fileStatuses() const { return statuses; }

    // `key` with its groups, "Qt/tablet/startDragTime".
    KeyOrigin origin(const QString &key) const;

    // Whether a file that was read holds a serialised value anywhere: only
    // then can a key have been passed over.
    bool holdsSerialisedValues() const { return serialised; }

    // "read", "missing", or why a file that is there was refused.
    static QString stateText(FileState state);

private:
    QVector<FileStatus> statuses;
    QVector<QByteArray> contents;
    bool serialised = false;
};

#endif
