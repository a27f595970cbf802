#ifndef STANDINVIEWER_H
#define STANDINVIEWER_H

#include <QString>
#include <QStringList>
#include <QVector>

// What one run of the recording stand-in saw (tests/help/standin).
struct ViewerRecord
{
    struct Line
    {
        qint64 at = 0; // when it was read, as StandInViewer::now() counts
        QString text;
    };

    QString name;
    QString program; // as it was started: the path or name given to exec
    qint64 pid = 0;
    qint64 startedAt = 0;
    QStringList arguments;
    QStringList environment; // NAME=value, sorted
    QVector<Line> lines;
    bool endOfInput = false;

    QStringList texts() const;
    // The lines other than "syncContents", and how many of those there were.
    QStringList commandsBesideSync() const;
    int syncCount() const;
};

// The recording stand-in as "assistant" (and as "runuser"), in a folder of
// its own. Tests that call the viewer directly give it that path (setUp());
// tests of an application that opens help URLs run in a copy of themselves
// whose Qt binaries directory is that folder (runInCopy()). Qt finds that
// directory through a qt.conf beside the program; it needs every [Paths]
// entry, or the platform plugins are lost with the rest. The copy is taken
// because applicationFilePath() resolves links.
class StandInViewer
{
public:
    // Called first in main(). In the program as started: makes the folder
    // (copy, qt.conf, stand-ins, the companion programs beside the copy), runs
    // the copy with the same arguments and returns its exit status. In the
    // copy: returns -1 and the test goes on.
    static int runInCopy(char *argv[], const QStringList &companions = QStringList());
    // For tests that name the viewer program themselves: lays out the folder
    // (stand-ins only) for the life of this process and sends the stand-ins'
    // records there. Call it before any viewer starts.
    static bool setUp();

    static QString folder();
    // Where Qt looks for "assistant" in the copy; the stand-in is there.
    static QString binariesDir();
    static QString viewerPath();
    // A folder whose "runuser" is the stand-in.
    static QString commandDir();
    static QString companion(const QString &name);

    // Every stand-in run so far, oldest first.
    static QVector<ViewerRecord> records();

    // Ends every stand-in still running (and only those), waits until they
    // have ended and forgets the records.
    static void stopAll();

    // Milliseconds on the stand-in's clock (CLOCK_MONOTONIC, QElapsedTimer's).
    static qint64 now();

    static bool isAlive(qint64 pid);   // running, not a zombie
};

#endif
