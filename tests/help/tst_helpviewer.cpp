// The help viewer process, driven directly: which program runs with which
// command line and environment, and what reaches its remote control when.
// The viewer program is the recording stand-in (standinviewer.h), named
// "assistant" and given to the viewer by path.

#include "detachableprocess.h"
#include "helpviewer.h"
#include "standinviewer.h"
#include "viewerrequests.h"
#include "testenvironment.h"
#include "texts.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

// Returns once the synchronisation of the requests made before has had its
// turn: single-shot timers of equal delay fire in the order they were started.
bool waitOutSyncDelay()
{
    QTimer fence;
    fence.setSingleShot(true);
    fence.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&fence, &QTimer::timeout);
    fence.start(500);
    return fired.wait(10000);
}

// The synchronisation comes about 500 ms after its request, not before.
bool cameAboutHalfASecondAfter(qint64 requestAt, const ViewerRecord::Line &line)
{
    const qint64 delay = line.at - requestAt;
    if (delay >= 499 && delay < 3000)
        return true;
    qWarning("\"%s\" came %lld ms after its request", qPrintable(line.text), delay);
    return false;
}

} // namespace

class tst_HelpViewer : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ordinaryStart_data();
    void ordinaryStart();
    void reuseWhileRunning();
    void syncOncePerRequest();
    void noSyncWhenContextGone();
    void restartAfterExit();
    void restartBeforeExitNoticed();
    void restartAfterFailedStart();
    void remoteControlStaysOneLine();
    void detachesOnDestruction();

private:
    QString collectionFile() const { return files.filePath(QStringLiteral("zelhelp.qhc")); }
    bool installCollection() const;

    QTemporaryDir files;
};

bool tst_HelpViewer::installCollection() const
{
    QFile file(collectionFile());
    return file.open(QIODevice::WriteOnly) && file.write("collection") > 0;
}

void tst_HelpViewer::initTestCase()
{
    QVERIFY(files.isValid());
    QVERIFY(StandInViewer::setUp());
    QVERIFY(QFileInfo(StandInViewer::viewerPath()).isExecutable());
}

void tst_HelpViewer::init()
{
    StandInViewer::stopAll();
    QTRY_VERIFY(!viewerRuns());
    QFile::remove(collectionFile());
    qunsetenv("SUDO_USER");
}

void tst_HelpViewer::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    for (const ViewerRecord &seen : StandInViewer::records()) {
        qInfo("%s (pid %lld, %s) started at %lld: %s", qPrintable(seen.name), seen.pid,
              StandInViewer::isAlive(seen.pid) ? "alive" : "ended", seen.startedAt, qPrintable(seen.arguments.join(u(" "))));
        for (const ViewerRecord::Line &line : seen.lines)
            qInfo("  %lld %s", line.at, qPrintable(line.text));
    }
}

void tst_HelpViewer::cleanupTestCase()
{
    StandInViewer::stopAll();
}

void tst_HelpViewer::ordinaryStart_data()
{
    QTest::addColumn<bool>("withCollection");
    QTest::addColumn<bool>("setSudoUser");
    QTest::addColumn<QByteArray>("sudoUser");

    QTest::newRow("no collection file") << false << false << QByteArray();
    QTest::newRow("collection file") << true << false << QByteArray();
    QTest::newRow("SUDO_USER empty") << true << true << QByteArray("");
    QTest::newRow("SUDO_USER set, real user not root") << true << true << QByteArray("alice");
}

void tst_HelpViewer::ordinaryStart()
{
    QFETCH(bool, withCollection);
    QFETCH(bool, setSudoUser);
    QFETCH(QByteArray, sudoUser);
    if (!sudoUser.isEmpty() && getuid() == 0)
        QSKIP("the real user is root here; tst_helpsudo covers root");
    if (withCollection)
        QVERIFY(installCollection());
    if (setSudoUser)
        qputenv("SUDO_USER", sudoUser);
    // Variables a start under sudo would drop; here they must stay.
    qputenv("SUDO_COMMAND", "/usr/bin/editor");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");

    QObject context;
    const QStringList environment = environmentNow();
    const qint64 requestAt = StandInViewer::now();
    show(page("editor") + u("#saving"), collectionFile(), &context);

    QTRY_COMPARE(recordCount(), 1);
    const ViewerRecord started = record(0);
    QCOMPARE(started.name, u("assistant"));
    QCOMPARE(started.arguments, arguments(page("editor") + u("#saving"), withCollection ? collectionFile() : QString()));
    QCOMPARE(started.environment, environment);

    QTRY_COMPARE(record(0).syncCount(), 1);
    QCOMPARE(record(0).texts(), QStringList{u("syncContents")});
    QVERIFY(cameAboutHalfASecondAfter(requestAt, record(0).lines.at(0)));

    qunsetenv("SUDO_COMMAND");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void tst_HelpViewer::reuseWhileRunning()
{
    QObject context;
    show(page("editor"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 1);

    QVERIFY(installCollection()); // a reuse does not look at it
    const qint64 requestAt = StandInViewer::now();
    show(page("notes") + u("#intro"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 2);
    const ViewerRecord viewer = record(0);
    QCOMPARE(viewer.texts(), (QStringList{u("syncContents"), setSource(page("notes") + u("#intro")), u("syncContents")}));
    QVERIFY(cameAboutHalfASecondAfter(requestAt, viewer.lines.at(2)));
    QCOMPARE(recordCount(), 1);
    QCOMPARE(viewer.arguments, arguments(page("editor")));
}

void tst_HelpViewer::syncOncePerRequest()
{
    QObject context;
    const qint64 firstAt = StandInViewer::now();
    show(page("first"), collectionFile(), &context);
    // Finds the viewer still starting (or just running): steers it.
    const qint64 secondAt = StandInViewer::now();
    show(page("second"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 2);

    ViewerRecord viewer = record(0);
    QCOMPARE(viewer.arguments, arguments(page("first")));
    QCOMPARE(viewer.texts(), (QStringList{setSource(page("second")), u("syncContents"), u("syncContents")}));
    QVERIFY(cameAboutHalfASecondAfter(firstAt, viewer.lines.at(1)));
    QVERIFY(cameAboutHalfASecondAfter(secondAt, viewer.lines.at(2)));

    // Nothing more from those two: the next request's lines follow directly.
    show(page("third"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 3);
    viewer = record(0);
    QCOMPARE(viewer.texts(), (QStringList{setSource(page("second")), u("syncContents"), u("syncContents"),
                                          setSource(page("third")), u("syncContents")}));
    QCOMPARE(recordCount(), 1);
}

void tst_HelpViewer::noSyncWhenContextGone()
{
    auto gone = std::make_unique<QObject>();
    show(page("first"), collectionFile(), gone.get());
    gone.reset();
    // Its synchronisation would have come before this request's.
    QObject context;
    show(page("second"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 1);
    QCOMPARE(record(0).texts(), (QStringList{setSource(page("second")), u("syncContents")}));

    show(page("third"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 2);
    QCOMPARE(record(0).texts(), (QStringList{setSource(page("second")), u("syncContents"), setSource(page("third")),
                                             u("syncContents")}));
}

void tst_HelpViewer::restartAfterExit()
{
    QObject context;
    show(page("first"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 1);
    QCOMPARE(record(0).arguments, arguments(page("first")));

    // The user closes the viewer; then the collection gets installed.
    const qint64 firstPid = record(0).pid;
    QCOMPARE(::kill(pid_t(firstPid), SIGTERM), 0);
    QTRY_VERIFY(!viewerRuns());
    QVERIFY(installCollection());
    show(page("second") + u("#a"), collectionFile(), &context);
    QTRY_COMPARE(recordCount(), 2);
    QCOMPARE(record(1).arguments, arguments(page("second") + u("#a"), collectionFile()));
    QTRY_COMPARE(record(1).syncCount(), 1);
    QCOMPARE(record(1).texts(), QStringList{u("syncContents")});

    // And removed again before the next start.
    const qint64 secondPid = record(1).pid;
    QCOMPARE(::kill(pid_t(secondPid), SIGTERM), 0);
    QTRY_VERIFY(!viewerRuns());
    QVERIFY(QFile::remove(collectionFile()));
    show(page("third"), collectionFile(), &context);
    QTRY_COMPARE(recordCount(), 3);
    QCOMPARE(record(2).arguments, arguments(page("third")));
    QCOMPARE(record(0).texts(), QStringList{u("syncContents")});
}

void tst_HelpViewer::restartBeforeExitNoticed()
{
    QObject context;
    show(page("first"), collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 1);

    // The viewer ends while nothing runs the event loop, so nothing in this
    // process has taken note of it when the next request comes.
    const qint64 firstPid = record(0).pid;
    QCOMPARE(::kill(pid_t(firstPid), SIGKILL), 0);
    QDeadlineTimer deadline(10000);
    while (StandInViewer::isAlive(firstPid) && !deadline.hasExpired())
        usleep(1000);
    QVERIFY(!StandInViewer::isAlive(firstPid));
    show(page("second"), collectionFile(), &context);

    QTRY_COMPARE(recordCount(), 2);
    QCOMPARE(record(1).arguments, arguments(page("second")));
    QTRY_COMPARE(record(1).syncCount(), 1);
    QCOMPARE(record(1).texts(), QStringList{u("syncContents")});
    QCOMPARE(record(0).texts(), QStringList{u("syncContents")});
}

void tst_HelpViewer::restartAfterFailedStart()
{
    const QString viewer = StandInViewer::viewerPath();
    const QString parked = viewer + QLatin1String(".parked");
    QVERIFY(QFile::rename(viewer, parked));
    QObject context;
    show(page("first"), collectionFile(), &context);
    QVERIFY(viewerRuns()); // starting, as far as anyone can tell yet
    QTRY_VERIFY(!viewerRuns());
    // Its synchronisation reads the slot when it fires: let it pass first.
    QVERIFY(waitOutSyncDelay());
    QVERIFY(QFile::rename(parked, viewer));
    QCOMPARE(recordCount(), 0);

    show(page("second"), collectionFile(), &context);
    QTRY_COMPARE(recordCount(), 1);
    QCOMPARE(record(0).arguments, arguments(page("second")));
    QTRY_COMPARE(record(0).syncCount(), 1);
    QCOMPARE(record(0).texts(), QStringList{u("syncContents")});
}

void tst_HelpViewer::remoteControlStaysOneLine()
{
    // A page address that tries to end its line, or its command, early.
    const QString hostile = page("editor") + u("#x\nsyncContents\r\nhide contents;register /tmp/x.qch\x7f");
    const QString safe = page("editor") + u("#x%0AsyncContents%0D%0Ahide contents%3Bregister /tmp/x.qch%7F");
    QObject context;
    show(hostile, collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 1);
    QCOMPARE(record(0).arguments, arguments(safe));

    show(hostile, collectionFile(), &context);
    QTRY_COMPARE(record(0).syncCount(), 2);
    QCOMPARE(record(0).texts(), (QStringList{u("syncContents"), setSource(safe), u("syncContents")}));
}

void tst_HelpViewer::detachesOnDestruction()
{
    auto process = std::make_unique<DetachableProcess>();
    // A plain QProcess as far as Qt's meta-object system knows.
    QCOMPARE(process->metaObject(), &QProcess::staticMetaObject);
    process->start(StandInViewer::viewerPath(), {u("-detached")}, QIODevice::WriteOnly);
    QVERIFY(process->waitForStarted());
    const qint64 pid = process->processId();
    process->write("before\n");
    QVERIFY(process->waitForBytesWritten());
    QTRY_COMPARE(record(0).texts(), QStringList{u("before")});

    process.reset();
    QVERIFY(StandInViewer::isAlive(pid));
    QTRY_VERIFY(record(0).endOfInput); // the pipe is closed, nothing else
    QVERIFY(StandInViewer::isAlive(pid));
    QCOMPARE(record(0).texts(), QStringList{u("before")});

    // No QProcess reaps it any more: that is up to us now.
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QTRY_VERIFY(::waitpid(pid_t(pid), nullptr, WNOHANG) != 0);
}

QTEST_GUILESS_MAIN(tst_HelpViewer)

#include "tst_helpviewer.moc"
