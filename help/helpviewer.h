#ifndef HELPVIEWER_H
#define HELPVIEWER_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

class QObject;
class QProcess;
class QThread;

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

// Gives the viewer process to `thread`, where every later request must be
// made. Called in the thread the process is in.
void moveViewerToThread(QThread *thread);

// Before the viewer's thread ends: writes what still waits for the viewer
// into its pipe (waiting a few seconds at most for a viewer that is still
// starting), then gives the process to `home`, where it is detached at exit.
void finishViewerRequests(QThread *home);

// The rules showHelpInViewer follows, free of side effects.
namespace HelpViewer {

struct Command
{
    QString program; // empty: no viewer is started
    QStringList arguments;
    // Started through runuser, with an environment made for the person.
    bool asInvokingUser = false;
};

// The system's own runuser, never one found through PATH: the first of
// /usr/sbin/runuser and /sbin/runuser that exists, empty when neither does.
QString runuserPath(const std::function<bool(const QString &)> &exists);

// collectionFile is left out when empty. Under sudo (sudoUser not empty and
// the real user root) the viewer runs as the invoking user through
// runuserPath, and without a runuser it does not run at all.
Command command(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                const QByteArray &sudoUser, uid_t realUserId, const QString &runuserPath);

// The user who invoked sudo, as the password database and the file system
// know them. An unknown name gives an empty name and home.
struct Person
{
    QString name;
    uid_t uid = 0;
    QString home;
    bool hasRuntimeDir = false;     // /run/user/<uid> exists
    bool ownsXauthority = false;    // the application's XAUTHORITY is a regular file of theirs
    bool hasHomeXauthority = false; // <home>/.Xauthority exists
};
Person person(const QByteArray &sudoUser, const QString &xauthority);

// The environment of the viewer started for the person, made afresh as sudo
// makes one: the display, the locale, the person's HOME, USER and LOGNAME, a
// default PATH, their runtime directory where it exists and an X authority
// file of theirs where there is one. Nothing else of the application's.
QProcessEnvironment personEnvironment(const QProcessEnvironment &application, const Person &person);

// The viewer reads one command per line and several per line when they are
// separated by ";". Percent-encodes line breaks, every other control
// character and ";", so that a page address stays one argument of one command.
QString remoteControlSafe(const QString &viewerUrl);

} // namespace HelpViewer

#endif
