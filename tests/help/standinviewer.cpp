#include "standinviewer.h"

#include "testqt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifndef ZEL_VIEWER_STANDIN
#error "ZEL_VIEWER_STANDIN must name the stand-in executable"
#endif

namespace {

// Passes the folder on to child processes; its mere presence also tells a process that a folder
// has already been set up.
const char folderVariable[] = "ZEL_HELP_TEST_FOLDER";

QString recordDir(const QString &folder)
{
    return folder + QLatin1String("/records");
}

// QFile::copy() does not overwrite, so this fails if the target exists. The permissions amount to
// 0755.
bool installExecutable(const QString &from, const QString &to)
{
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther);
}

bool writeQtConf(const QString &path, const QString &binaries)
{
    static const struct {
        TestQt::LibraryPath location;
        const char *key;
    } entries[] = {
        {QLibraryInfo::PrefixPath, "Prefix"},
        {QLibraryInfo::DocumentationPath, "Documentation"},
        {QLibraryInfo::HeadersPath, "Headers"},
        {QLibraryInfo::LibrariesPath, "Libraries"},
        {QLibraryInfo::LibraryExecutablesPath, "LibraryExecutables"},
        {QLibraryInfo::BinariesPath, "Binaries"},
        {QLibraryInfo::PluginsPath, "Plugins"},
        {QLibraryInfo::Qml2ImportsPath, "Qml2Imports"},
        {QLibraryInfo::ArchDataPath, "ArchData"},
        {QLibraryInfo::DataPath, "Data"},
        {QLibraryInfo::TranslationsPath, "Translations"},
        {QLibraryInfo::ExamplesPath, "Examples"},
        {QLibraryInfo::TestsPath, "Tests"},
        {QLibraryInfo::SettingsPath, "Settings"},
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[Paths]\n";
    for (const auto &entry : entries) {
        const QString value = entry.location == QLibraryInfo::BinariesPath ? binaries : TestQt::libraryPath(entry.location);
        out << entry.key << '=' << value << '\n';
    }
    // The stream buffers its output, so a write error shows in file.error() only after the flush.
    out.flush();
    return file.error() == QFile::NoError;
}

// A stand-in of this folder, and not some other process that got its id.
// Any program below the folder, or a stand-in's file seen elsewhere: one may
// run from a mount over a system path, and in a mount namespace the path can
// read differently.
bool isOurStandIn(qint64 pid, const QString &folder)
{
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    if (QFileInfo(exe).symLinkTarget().startsWith(folder + QLatin1Char('/')))
        return true;
    struct stat running;
    if (::stat(QFile::encodeName(exe).constData(), &running) != 0)
        return false;
    for (const char *copy : {"/bin/assistant", "/sbin/runuser"}) {
        struct stat ours;
        // Device and inode identify the file itself, so a copy bound over a system path matches
        // whatever its path reads as.
        if (::stat(QFile::encodeName(folder + QLatin1String(copy)).constData(), &ours) == 0
            && ours.st_dev == running.st_dev && ours.st_ino == running.st_ino)
            return true;
    }
    return false;
}

QVector<ViewerRecord> readRecords(const QString &folder)
{
    QVector<ViewerRecord> result;
    const QDir dir(recordDir(folder));
    const QStringList files = dir.entryList({QStringLiteral("*.rec")}, QDir::Files);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ViewerRecord record;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The last piece is empty, or a line still being written.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const int space = line.indexOf(' ');
            const QByteArray word = space < 0 ? line : line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            // Decoding comes after the split at the first space, so "arg a%0Ab" yields one
            // argument containing a line break.
            const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(rest));
            if (word == "name") {
                record.name = value;
            } else if (word == "program") {
                record.program = value;
            } else if (word == "pid") {
                record.pid = rest.toLongLong();
            } else if (word == "start") {
                record.startedAt = rest.toLongLong();
            } else if (word == "arg") {
                record.arguments << value;
            } else if (word == "env") {
                record.environment << value;
            } else if (word == "in") {
                // For "in 1200 syncContents", rest is "1200 syncContents", which gives the time
                // 1200 and the text "syncContents".
                const int second = rest.indexOf(' ');
                ViewerRecord::Line read;
                read.at = rest.left(second).toLongLong();
                read.text = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.mid(second + 1)));
                record.lines << read;
            } else if (word == "eof") {
                record.endOfInput = true;
            }
        }
        record.environment.sort();
        result << record;
    }
    std::sort(result.begin(), result.end(), [](const ViewerRecord &a, const ViewerRecord &b) {
        // Oldest start first; the pid settles equal milliseconds so that the order stays the same
        // between calls.
        return a.startedAt != b.startedAt ? a.startedAt < b.startedAt : a.pid < b.pid;
    });
    return result;
}

void endStandIns(const QString &folder)
{
    for (const ViewerRecord &record : readRecords(folder)) {
        if (record.pid > 0 && isOurStandIn(record.pid, folder))
            ::kill(pid_t(record.pid), SIGKILL);
    }
}

} // namespace

QStringList ViewerRecord::texts() const
{
    QStringList result;
    for (const Line &line : lines)
        result << line.text;
    return result;
}

QStringList ViewerRecord::commandsBesideSync() const
{
    QStringList result = texts();
    result.removeAll(QStringLiteral("syncContents"));
    return result;
}

int ViewerRecord::syncCount() const
{
    return int(texts().count(QStringLiteral("syncContents")));
}

namespace {

// The stand-ins and the records folder; the copy of the program and the
// companions when a program is given.
bool layOut(const QString &dir, const QString &program, const QStringList &companions)
{
    // The chain stops at the first failure. mkdir() also fails on an existing folder, so the
    // layout needs a fresh directory.
    bool ready = QDir(dir).mkdir(QStringLiteral("bin")) && QDir(dir).mkdir(QStringLiteral("sbin"))
        && QDir(dir).mkdir(QStringLiteral("records"))
        && installExecutable(QStringLiteral(ZEL_VIEWER_STANDIN), dir + QLatin1String("/bin/assistant"))
        && installExecutable(QStringLiteral(ZEL_VIEWER_STANDIN), dir + QLatin1String("/sbin/runuser"));
    if (!program.isEmpty()) {
        ready = ready && installExecutable(program, dir + QLatin1Char('/') + QFileInfo(program).fileName())
            && writeQtConf(dir + QLatin1String("/qt.conf"), dir + QLatin1String("/bin"));
    }
    for (const QString &companion : companions)
        ready = ready && installExecutable(companion, dir + QLatin1Char('/') + QFileInfo(companion).fileName());
    if (!ready)
        std::fprintf(stderr, "could not lay out the test folder %s\n", qPrintable(dir));
    return ready;
}

} // namespace

bool StandInViewer::setUp()
{
    // Static, so the folder lasts until the process exits and is removed then.
    static QTemporaryDir temporary(QDir::tempPath() + QLatin1String("/zel-help-XXXXXX"));
    // True when an earlier call in this process set the variable; false when the folder was
    // inherited from another process.
    if (qEnvironmentVariableIsSet(folderVariable))
        return folder() == temporary.path();
    if (!temporary.isValid() || !layOut(temporary.path(), QString(), QStringList()))
        return false;
    qputenv(folderVariable, QFile::encodeName(temporary.path()));
    qputenv("ZEL_VIEWER_RECORD_DIR", QFile::encodeName(recordDir(temporary.path())));
    return true;
}

// Returns -1 in the copy, telling the caller to go on with the tests. In the original process it
// returns the copy's exit status, or 1 if the layout or the fork failed.
int StandInViewer::runInCopy(char *argv[], const QStringList &companions)
{
    if (qEnvironmentVariableIsSet(folderVariable))
        return -1;

    QTemporaryDir temporary(QDir::tempPath() + QLatin1String("/zel-help-XXXXXX"));
    const QString dir = temporary.path();
    // Resolves the link to the real executable, whose file name the copy keeps.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString copy = dir + QLatin1Char('/') + QFileInfo(self).fileName();
    if (!temporary.isValid() || !layOut(dir, self, companions))
        return 1;

    // Viewers outlive the applications that started them; as their subreaper
    // this process can end and reap them once the test is over.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Needs a name of its own because argv[0] points into it until execv() has replaced the
    // process.
    const QByteArray copyPath = QFile::encodeName(copy);
    const pid_t child = fork();
    if (child == 0) {
        // The copy must not outlive a test runner that gives up on us.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv(folderVariable, QFile::encodeName(dir).constData(), 1);
        setenv("ZEL_VIEWER_RECORD_DIR", QFile::encodeName(recordDir(dir)).constData(), 1);
        argv[0] = const_cast<char *>(copyPath.constData());
        execv(copyPath.constData(), argv);
        // Reached only if execv() failed. _exit() skips destructors and exit handlers, which would
        // otherwise run a second time in the forked child.
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Must follow the wait for the copy, which could still start viewers until it ends, and
    // precede the removal of the folder, where the records are.
    endStandIns(dir);
    QElapsedTimer timer;
    timer.start();
    // Yields 0 while children are still running and -1 once none are left, which ends the loop.
    // The time limit keeps a stuck child from blocking the return.
    while (waitpid(-1, nullptr, WNOHANG) >= 0 && timer.elapsed() < 10000)
        usleep(1000);
    if (child < 0)
        return 1;
    // Follows the shell convention for signals: a copy killed by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

QString StandInViewer::folder()
{
    return qEnvironmentVariable(folderVariable);
}

QString StandInViewer::binariesDir()
{
    return folder() + QLatin1String("/bin");
}

QString StandInViewer::viewerPath()
{
    return binariesDir() + QLatin1String("/assistant");
}

QString StandInViewer::commandDir()
{
    return folder() + QLatin1String("/sbin");
}

QString StandInViewer::companion(const QString &name)
{
    return folder() + QLatin1Char('/') + name;
}

QVector<ViewerRecord> StandInViewer::records()
{
    return readRecords(folder());
}

void StandInViewer::stopAll()
{
    const QString dir = folder();
    const QVector<ViewerRecord> all = readRecords(dir);
    for (const ViewerRecord &record : all) {
        if (record.pid > 0 && isOurStandIn(record.pid, dir))
            ::kill(pid_t(record.pid), SIGTERM);
    }
    QElapsedTimer timer;
    timer.start();
    for (const ViewerRecord &record : all) {
        // qWait() keeps the event loop turning during the wait, so Qt can handle the exit of
        // processes it started.
        while (isAlive(record.pid) && timer.elapsed() < 10000)
            QTest::qWait(10);
        if (isAlive(record.pid))
            qWarning("stand-in %lld did not end", record.pid);
    }
    const QStringList files = QDir(recordDir(dir)).entryList(QDir::Files);
    for (const QString &name : files)
        QFile::remove(recordDir(dir) + QLatin1Char('/') + name);
}

// Milliseconds on the monotonic clock, directly comparable with startedAt and the line times in
// the records.
qint64 StandInViewer::now()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

namespace {

// The fields of /proc/<pid>/stat after "pid (name) "; the name may hold
// spaces and parentheses.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The last parenthesis ends the name: "12 (a) b) S 1" leaves "S 1", so the first field is the
    // state.
    const int close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.mid(close + 2).split(' ');
}

} // namespace

// A process without a readable stat file counts as ended, and so does a zombie, which has exited
// but has not been reaped by its parent.
bool StandInViewer::isAlive(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.at(0) != "Z" && fields.at(0) != "X";
}
