#ifndef HELPVIEWER_P_H
#define HELPVIEWER_P_H

// What the tests reach beside the viewer's interface (helpviewer.h). Only
// help/ and its tests see this header: the build gives no other folder its
// directory.

#include <QString>

class QObject;
class QProcess;
class QThread;

// showHelpInViewer with the viewer program given: the one of helpviewer.h
// passes Qt's Assistant, the tests a recording stand-in.
void showHelpInViewer(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                      QObject *context);

// The one viewer process of the application, null before the first request.
// Read-only: when a viewer ends, Qt reaps it before this object has taken
// note, so only its state tells what the next request will do.
const QProcess *helpViewerProcess();

// Gives the viewer process to `thread`, where every later request must be
// made. Called in the thread the process is in.
void moveViewerToThread(QThread *thread);

// Before the viewer's thread ends: writes what still waits for the viewer
// into its pipe (waiting a few seconds at most for a viewer that is still
// starting), then gives the process to `home`, where it is detached at exit.
void finishViewerRequests(QThread *home);

#endif
