#ifndef HELPVIEWER_H
#define HELPVIEWER_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QObject;
class QProcess;

// Shows viewerUrl in the application's one help viewer: starts it when none
// runs (with collectionFile if that exists), steers the running one through
// its remote control otherwise. Shortly afterwards the viewer's contents are
// synchronised with the page, unless context is gone by then.
void showHelpInViewer(const QString &viewerUrl, const QString &collectionFile, QObject *context);

// The same with the viewer program given: the one above passes Qt's Assistant.
// For tests, which start a recording stand-in instead.
void showHelpInViewer(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                      QObject *context);

// The one viewer process of the application, null before the first request.
// Read-only, for tests: when a viewer ends, Qt reaps it before this object has
// taken note, so only its state tells what the next request will do.
const QProcess *helpViewerProcess();

// The rules showHelpInViewer follows, free of side effects.
namespace HelpViewer {

struct Command
{
    QString program;
    QStringList arguments;
    // Started through runuser: the environment must then lose the variables
    // that belong to the sudo session and to root's bus.
    bool asInvokingUser = false;
};

// collectionFile is left out when empty. Under sudo (sudoUser not empty and
// the real user root) the viewer runs as the invoking user.
Command command(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                const QByteArray &sudoUser, uid_t realUserId);

// Without every variable whose name begins with "SUDO_" or "DBUS_".
QProcessEnvironment withoutSudoVariables(QProcessEnvironment environment);

// The viewer reads one command per line and several per line when they are
// separated by ";". Percent-encodes line breaks, every other control
// character and ";", so that a page address stays one argument of one command.
QString remoteControlSafe(const QString &viewerUrl);

} // namespace HelpViewer

#endif
