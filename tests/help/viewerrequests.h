#ifndef VIEWERREQUESTS_H
#define VIEWERREQUESTS_H

// Requests to the help viewer with the recording stand-in as the program, and
// what they are expected to leave in its records, for the direct tests.

#include "helpviewer_p.h"
#include "standinviewer.h"
#include "texts.h"

#include <QProcess>
#include <QProcessEnvironment>

inline void show(const QString &viewerUrl, const QString &collectionFile, QObject *context)
{
    showHelpInViewer(StandInViewer::viewerPath(), viewerUrl, collectionFile, context);
}

inline QString page(const char *document)
{
    return u("qthelp://zelhelp.en/doc/") + u(document) + u("/") + u(document) + u(".html");
}

inline QString setSource(const QString &url)
{
    return u("setSource ") + url;
}

inline QStringList arguments(const QString &url, const QString &collection = QString())
{
    QStringList result{u("-enableRemoteControl")};
    if (!collection.isEmpty())
        result << u("-collectionFile") << collection;
    return result << u("-showUrl") << url;
}

inline QStringList environmentNow()
{
    QStringList result = QProcessEnvironment::systemEnvironment().toStringList();
    result.sort();
    return result;
}

inline ViewerRecord record(int index)
{
    const QVector<ViewerRecord> all = StandInViewer::records();
    return index < all.size() ? all.at(index) : ViewerRecord();
}

inline int recordCount()
{
    return StandInViewer::records().size();
}

// What the next request will find.
inline bool viewerRuns()
{
    const QProcess *viewer = helpViewerProcess();
    return viewer && viewer->state() != QProcess::NotRunning;
}

#endif
