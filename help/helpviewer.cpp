#include "helpviewer.h"
#include "helpviewer_p.h"

#include "detachableprocess.h"
#include "helplog.h"
#include "qtbinaries.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace HelpViewer {

QString runuserPath(const std::function<bool(const QString &)> &exists)
{
    for (const char *candidate : {"/usr/sbin/runuser", "/sbin/runuser"}) {
        const QString path = QLatin1String(candidate);
        if (exists(path))
            return path;
    }
    return QString();
}

Command command(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                const QByteArray &sudoUser, uid_t realUserId, const QString &runuserPath)
{
    Command result;
    result.program = viewerPath;
    result.arguments << QStringLiteral("-enableRemoteControl");
    if (!collectionFile.isEmpty())
        result.arguments << QStringLiteral("-collectionFile") << collectionFile;
    result.arguments << QStringLiteral("-showUrl") << viewerUrl;

    // The viewer is a whole GUI program with its own files: under sudo it runs
    // as the user who asked for help, not as root, or not at all.
    if (!sudoUser.isEmpty() && realUserId == 0) {
        result.arguments = QStringList{QStringLiteral("-u"), QString::fromLocal8Bit(sudoUser), QStringLiteral("--"),
                                       viewerPath}
            + result.arguments;
        result.program = runuserPath;
        result.asInvokingUser = true;
    }
    return result;
}

Person person(const QByteArray &sudoUser, const QString &xauthority)
{
    Person result;
    passwd entry;
    passwd *found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    if (getpwnam_r(sudoUser.constData(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return result;
    result.name = QString::fromLocal8Bit(found->pw_name);
    result.uid = found->pw_uid;
    result.home = QFile::decodeName(found->pw_dir);
    result.hasRuntimeDir = QFileInfo(QStringLiteral("/run/user/%1").arg(result.uid)).isDir();
    struct stat status;
    result.ownsXauthority = !xauthority.isEmpty() && ::stat(QFile::encodeName(xauthority).constData(), &status) == 0
        && S_ISREG(status.st_mode) && status.st_uid == result.uid;
    result.hasHomeXauthority = QFileInfo::exists(result.home + QLatin1String("/.Xauthority"));
    return result;
}

QProcessEnvironment personEnvironment(const QProcessEnvironment &application, const Person &person)
{
    static const char *const kept[] = {
        "DISPLAY", "LANG", "LANGUAGE", "LC_ALL", "LC_ADDRESS", "LC_COLLATE", "LC_CTYPE", "LC_IDENTIFICATION",
        "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY", "LC_NAME", "LC_NUMERIC", "LC_PAPER", "LC_TELEPHONE", "LC_TIME",
    };
    QProcessEnvironment result;
    for (const char *name : kept) {
        const QString key = QLatin1String(name);
        if (application.contains(key))
            result.insert(key, application.value(key));
    }
    result.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    if (person.name.isEmpty())
        return result;
    result.insert(QStringLiteral("HOME"), person.home);
    result.insert(QStringLiteral("USER"), person.name);
    result.insert(QStringLiteral("LOGNAME"), person.name);
    // The session bus and the like are found through it.
    if (person.hasRuntimeDir)
        result.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/%1").arg(person.uid));
    // The display may need the person's cookie: the file sudo passed on when
    // it is theirs (a display manager's), else their own ~/.Xauthority.
    if (person.ownsXauthority)
        result.insert(QStringLiteral("XAUTHORITY"), application.value(QStringLiteral("XAUTHORITY")));
    else if (person.hasHomeXauthority)
        result.insert(QStringLiteral("XAUTHORITY"), person.home + QLatin1String("/.Xauthority"));
    return result;
}

QString remoteControlSafe(const QString &viewerUrl)
{
    QString safe;
    safe.reserve(viewerUrl.size());
    for (const QChar c : viewerUrl) {
        const ushort u = c.unicode();
        const bool breaksCommand = u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029
            || c == QLatin1Char(';');
        if (breaksCommand)
            safe += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
        else
            safe += c;
    }
    return safe;
}

} // namespace HelpViewer

namespace {

// One viewer per application, for the application's whole life; at exit the
// DetachableProcess lets it run on.
std::unique_ptr<DetachableProcess> &viewerSlot()
{
    static std::unique_ptr<DetachableProcess> slot;
    return slot;
}

// Said once per process, at the first request that cannot be shown: the
// installation lacks the viewer (or, under sudo, runuser).
void warnOfMissingViewer(const QString &viewerPath, const HelpViewer::Command &command)
{
    static bool viewerSaid = false;
    static bool runuserSaid = false;
    if (command.program.isEmpty()) {
        if (!runuserSaid)
            qCWarning(zelHelpLog) << "help cannot be shown as the person who ran sudo: runuser is not installed";
        runuserSaid = true;
    } else if (!QFileInfo(viewerPath).isExecutable()) {
        if (!viewerSaid)
            qCWarning(zelHelpLog).noquote() << "help cannot be shown: the help viewer" << viewerPath << "is not installed";
        viewerSaid = true;
    }
}

} // namespace

const QProcess *helpViewerProcess()
{
    return viewerSlot().get();
}

QString helpViewerPath()
{
    return qtBinariesDirectory() + QLatin1String("/assistant");
}

void showHelpInViewer(const QString &viewerUrl, const QString &collectionFile, QObject *context)
{
    showHelpInViewer(helpViewerPath(), viewerUrl, collectionFile, context);
}

void showHelpInViewer(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                      QObject *context)
{
    std::unique_ptr<DetachableProcess> &viewer = viewerSlot();
    if (!viewer)
        viewer = std::make_unique<DetachableProcess>();

    const QString url = HelpViewer::remoteControlSafe(viewerUrl);
    // A viewer that has ended still reads Running until the event loop has
    // seen its end; a zero wait takes note of that end now, so that the
    // request starts a new viewer instead of going into the dead one's pipe.
    if (viewer->state() != QProcess::NotRunning)
        viewer->waitForFinished(0);
    const QProcess::ProcessState state = viewer->state();
    if (state == QProcess::Starting || state == QProcess::Running) {
        qCDebug(zelHelpLog).noquote() << "showing" << url << "in the running viewer";
        // Written while still Starting, the line waits in QProcess's buffer.
        QTextStream stream(viewer.get());
        stream << QLatin1String("setSource ") << url << Qt::endl;
    } else {
        const QByteArray sudoUser = qgetenv("SUDO_USER");
        const HelpViewer::Command command = HelpViewer::command(
            viewerPath, url, QFile::exists(collectionFile) ? collectionFile : QString(), sudoUser, getuid(),
            HelpViewer::runuserPath([](const QString &path) { return QFileInfo::exists(path); }));
        if (!command.program.isEmpty()) {
            // Set at every start: one made for sudo must not stay on the object
            // for a later start without it.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (command.asInvokingUser) {
                environment = HelpViewer::personEnvironment(
                    environment,
                    HelpViewer::person(sudoUser, environment.value(QStringLiteral("XAUTHORITY"))));
            }
            viewer->setProcessEnvironment(environment);
            viewer->start(command.program, command.arguments, QIODevice::WriteOnly);
            qCDebug(zelHelpLog).noquote() << "starting" << command.program << command.arguments.join(QLatin1Char(' '));
        }
        warnOfMissingViewer(viewerPath, command);
        if (!QFile::exists(collectionFile))
            qCDebug(zelHelpLog).noquote() << "the help collection" << collectionFile << "is not installed";
    }

    // The viewer may still be starting: the synchronisation waits for it, and
    // is dropped with the context. The slot is read afresh when it fires.
    QTimer::singleShot(500, Qt::PreciseTimer, context, [] {
        DetachableProcess *running = viewerSlot().get();
        if (running && running->waitForStarted(30000))
            running->write("syncContents\n");
    });
}
