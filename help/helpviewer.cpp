#include "helpviewer.h"

#include "detachableprocess.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

#include <memory>

namespace HelpViewer {

Command command(const QString &viewerPath, const QString &viewerUrl, const QString &collectionFile,
                const QByteArray &sudoUser, uid_t realUserId)
{
    Command result;
    result.program = viewerPath;
    result.arguments << QStringLiteral("-enableRemoteControl");
    if (!collectionFile.isEmpty())
        result.arguments << QStringLiteral("-collectionFile") << collectionFile;
    result.arguments << QStringLiteral("-showUrl") << viewerUrl;

    // The viewer is a whole GUI program with its own files: under sudo it runs
    // as the user who asked for help, not as root.
    if (!sudoUser.isEmpty() && realUserId == 0) {
        result.arguments = QStringList{QStringLiteral("-u"), QString::fromLocal8Bit(sudoUser), QStringLiteral("--"),
                                       viewerPath}
            + result.arguments;
        result.program = QStringLiteral("runuser");
        result.asInvokingUser = true;
    }
    return result;
}

QProcessEnvironment withoutSudoVariables(QProcessEnvironment environment)
{
    const QStringList names = environment.keys();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("SUDO_")) || name.startsWith(QLatin1String("DBUS_")))
            environment.remove(name);
    }
    return environment;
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

} // namespace

const QProcess *helpViewerProcess()
{
    return viewerSlot().get();
}

void showHelpInViewer(const QString &viewerUrl, const QString &collectionFile, QObject *context)
{
    showHelpInViewer(QLibraryInfo::location(QLibraryInfo::BinariesPath) + QLatin1String("/assistant"), viewerUrl,
                     collectionFile, context);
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
        // Written while still Starting, the line waits in QProcess's buffer.
        QTextStream stream(viewer.get());
        stream << QLatin1String("setSource ") << url << Qt::endl;
    } else {
        const HelpViewer::Command command = HelpViewer::command(
            viewerPath, url, QFile::exists(collectionFile) ? collectionFile : QString(), qgetenv("SUDO_USER"),
            getuid());
        // Set at every start: one made for sudo must not stay on the object
        // for a later start without it.
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        viewer->setProcessEnvironment(command.asInvokingUser ? HelpViewer::withoutSudoVariables(environment)
                                                             : environment);
        viewer->start(command.program, command.arguments, QIODevice::WriteOnly);
    }

    // The viewer may still be starting: the synchronisation waits for it, and
    // is dropped with the context. The slot is read afresh when it fires.
    QTimer::singleShot(500, Qt::PreciseTimer, context, [] {
        DetachableProcess *running = viewerSlot().get();
        if (running && running->waitForStarted(30000))
            running->write("syncContents\n");
    });
}
