#ifndef HELPVIEWER_H
#define HELPVIEWER_H

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

class QObject;

// Qt's Assistant of the Qt this application runs on, the viewer of every
// help page.
QString helpViewerPath();

// Shows viewerUrl in the application's one help viewer: starts it when none
// runs (with collectionFile if that exists), steers the running one through
// its remote control otherwise. Shortly afterwards the viewer's contents are
// synchronised with the page, unless context is gone by then.
void showHelpInViewer(const QString &viewerUrl, const QString &collectionFile, QObject *context);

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
