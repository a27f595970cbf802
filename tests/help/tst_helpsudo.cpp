// The help viewer started for the person who ran the application through
// sudo: the system's runuser, by its absolute path, with an environment made
// for that person. The application must be root for this path, and the
// recording stand-in must stand at /usr/sbin/runuser: both come from a
// private mount namespace (privatemounts.h), inside a user namespace when
// the test does not run as root. The viewer program is the stand-in too.

#include "helpviewer.h"
#include "privatemounts.h"
#include "standinviewer.h"
#include "testenvironment.h"
#include "texts.h"
#include "viewerrequests.h"

#include <QDir>
#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

const char *const runusers[] = {"/usr/sbin/runuser", "/sbin/runuser"};

QString systemRunuser()
{
    for (const char *path : runusers) {
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QString();
}

// Variables of the application's that must not reach the person's viewer.
const char *const rootOnly[][2] = {
    {"XAUTHORITY", "/root/.Xauthority"},
    {"QT_PLUGIN_PATH", "/root/plugins"},
    {"LD_LIBRARY_PATH", "/root/lib"},
    {"MAIL", "/var/mail/root"},
    {"SUDO_UID", "1000"},
    {"SUDO_COMMAND", "/usr/bin/editor"},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus"},
    {"MY_SUDO_VAR", "x"},
};
// And those that must, as they stand.
const char *const shared[][2] = {
    {"DISPLAY", ":7"},
    {"LANG", "de_DE.UTF-8"},
    {"LANGUAGE", "de:en"},
    {"LC_MESSAGES", "C"},
};

} // namespace

class tst_HelpSudo : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // Before any thread exists; the viewers started later share it.
        PrivateMounts::enter();
        TestEnvironment::isolate();
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startAsInvokingUser_data();
    void startAsInvokingUser();
    void ordinaryStartAfterSudo();

private:
    QString runuser;
    QString plantedDir;
    bool privateRuntimeDirs = false;
};

void tst_HelpSudo::initTestCase()
{
    if (!PrivateMounts::isActive())
        QSKIP(qPrintable(QLatin1String("the viewer's start under sudo was not tested: no private mount namespace: ")
                         + PrivateMounts::failure()));
    QCOMPARE(getuid(), uid_t(0));
    QVERIFY(StandInViewer::setUp());
    runuser = systemRunuser();
    if (runuser.isEmpty())
        QSKIP("the viewer's start under sudo was not tested: this system has no runuser to stand in for");
    QVERIFY2(PrivateMounts::bindFile(StandInViewer::commandDir() + QLatin1String("/runuser"), runuser),
             qPrintable(PrivateMounts::failure()));
    // Runtime directories of our own, so that a person can have one or not.
    privateRuntimeDirs = QFileInfo(QStringLiteral("/run/user")).isDir() && PrivateMounts::mountTmpfs(QStringLiteral("/run/user"));

    // A runuser planted on PATH, which must never be the one started.
    plantedDir = StandInViewer::folder() + QLatin1String("/planted");
    QVERIFY(QDir().mkpath(plantedDir));
    QVERIFY(QFile::copy(StandInViewer::viewerPath(), plantedDir + QLatin1String("/runuser")));
    QVERIFY(QFile::setPermissions(plantedDir + QLatin1String("/runuser"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(plantedDir) + ':' + qgetenv("PATH"));
}

void tst_HelpSudo::init()
{
    StandInViewer::stopAll();
    QTRY_VERIFY(!viewerRuns());
    qunsetenv("SUDO_USER");
}

void tst_HelpSudo::cleanupTestCase()
{
    StandInViewer::stopAll();
}

void tst_HelpSudo::startAsInvokingUser_data()
{
    QTest::addColumn<QByteArray>("person");
    QTest::addColumn<bool>("runtimeDir");
    QTest::addColumn<bool>("ownXauthority");

    // Someone every system has, with no home of their own.
    QTest::newRow("the person's environment, not root's") << QByteArray("nobody") << false << false;
    QTest::newRow("with the person's runtime directory") << QByteArray("nobody") << true << false;
    // The files this process makes belong to root: root is the person here.
    QTest::newRow("with the person's own X authority") << QByteArray("root") << false << true;
}

void tst_HelpSudo::startAsInvokingUser()
{
    QFETCH(QByteArray, person);
    QFETCH(bool, runtimeDir);
    QFETCH(bool, ownXauthority);
    const passwd *entry = getpwnam(person.constData());
    if (!entry)
        QSKIP(qPrintable(QLatin1String("no user ") + QString::fromLatin1(person) + QLatin1String(" on this system")));
    const QString home = QFile::decodeName(entry->pw_dir);
    const QString runtimePath = QStringLiteral("/run/user/%1").arg(entry->pw_uid);
    if (runtimeDir) {
        if (!privateRuntimeDirs)
            QSKIP("no private /run/user: a person's runtime directory was not tested");
        QVERIFY(QDir().mkpath(runtimePath));
    }

    qputenv("SUDO_USER", person);
    for (const auto &variable : rootOnly)
        qputenv(variable[0], variable[1]);
    for (const auto &variable : shared)
        qputenv(variable[0], variable[1]);
    const QString cookie = TestEnvironment::home() + QLatin1String("/cookie");
    if (ownXauthority) {
        QFile file(cookie);
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv("XAUTHORITY", QFile::encodeName(cookie));
    }
    QTemporaryDir collections;
    const QString collection = collections.filePath(QStringLiteral("zelhelp.qhc"));
    QFile collectionFile(collection);
    QVERIFY(collectionFile.open(QIODevice::WriteOnly) && collectionFile.write("collection") > 0);
    collectionFile.close();

    QStringList expected;
    for (const auto &variable : shared)
        expected << QLatin1String(variable[0]) + QLatin1Char('=') + QLatin1String(variable[1]);
    expected << u("HOME=") + home << u("USER=") + u(entry->pw_name) << u("LOGNAME=") + u(entry->pw_name)
             << u("PATH=/usr/local/bin:/usr/bin:/bin");
    if (QFileInfo(runtimePath).isDir())
        expected << u("XDG_RUNTIME_DIR=") + runtimePath;
    if (ownXauthority)
        expected << u("XAUTHORITY=") + cookie;
    else if (QFileInfo::exists(home + QLatin1String("/.Xauthority")))
        expected << u("XAUTHORITY=") + home + u("/.Xauthority");
    expected.sort();

    QObject context;
    show(page("editor"), collection, &context);
    QTRY_COMPARE(recordCount(), 1);
    const ViewerRecord started = record(0);
    QCOMPARE(started.name, u("runuser"));
    QCOMPARE(started.program, runuser);
    QCOMPARE(started.arguments, (QStringList{u("-u"), u(entry->pw_name), u("--"), StandInViewer::viewerPath()}
                                 + arguments(page("editor"), collection)));
    QCOMPARE(started.environment, expected);

    // The running viewer is steered through runuser's input like any other.
    QTRY_COMPARE(record(0).syncCount(), 1);
    show(page("notes"), collection, &context);
    QTRY_COMPARE(record(0).syncCount(), 2);
    QCOMPARE(record(0).texts(), (QStringList{u("syncContents"), setSource(page("notes")), u("syncContents")}));
    QCOMPARE(recordCount(), 1);

    for (const auto &variable : rootOnly)
        qunsetenv(variable[0]);
    for (const auto &variable : shared)
        qunsetenv(variable[0]);
    if (runtimeDir)
        QVERIFY(QDir(runtimePath).removeRecursively());
}

void tst_HelpSudo::ordinaryStartAfterSudo()
{
    qputenv("SUDO_USER", "nobody");
    qputenv("SUDO_COMMAND", "/usr/bin/editor");
    QObject context;
    show(page("first"), QString(), &context);
    QTRY_COMPARE(recordCount(), 1);
    QCOMPARE(record(0).name, u("runuser"));
    QVERIFY(!record(0).environment.contains(u("SUDO_COMMAND=/usr/bin/editor")));
    QCOMPARE(::kill(pid_t(record(0).pid), SIGTERM), 0);
    QTRY_VERIFY(!viewerRuns());

    // The same process object, no longer under sudo: the whole environment.
    qunsetenv("SUDO_USER");
    const QStringList environment = environmentNow();
    QVERIFY(environment.contains(u("SUDO_COMMAND=/usr/bin/editor")));
    show(page("second"), QString(), &context);
    QTRY_COMPARE(recordCount(), 2);
    QCOMPARE(record(1).name, u("assistant"));
    QCOMPARE(record(1).program, StandInViewer::viewerPath());
    QCOMPARE(record(1).environment, environment);

    qunsetenv("SUDO_COMMAND");
}

QTEST_GUILESS_MAIN(tst_HelpSudo)
#include "tst_helpsudo.moc"
