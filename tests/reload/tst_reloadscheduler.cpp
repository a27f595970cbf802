// When announcements of a settings change turn into reloads: a burst into
// one, on the next turn of the event loop; a sustained storm into a few a
// second, the last always after the last announcement. The clock and the
// timer are the test's own, so every case is a sequence of steps and counts.

#include "reloadscheduler.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

// A scheduler on a clock the test moves by hand, whose armed waits the test
// ends itself.
class Storm
{
public:
    Storm()
        : scheduler([this] { reloaded(); }, [this] { return now; }, [this](int ms) { armed(ms); })
    {
    }

    // One turn of the event loop: what it had queued runs.
    void turn() { QCoreApplication::sendPostedEvents(); }

    // Ends the armed wait if it is due by now.
    void expire()
    {
        if (dueAt >= 0 && now >= dueAt) {
            dueAt = -1;
            scheduler.fire();
        }
    }

    qint64 now = 0;
    // What a reload costs on the clock.
    qint64 reloadCost = 0;
    qint64 dueAt = -1;
    QList<int> waits;
    QList<qint64> reloadTimes;
    ReloadScheduler scheduler;

private:
    void reloaded()
    {
        reloadTimes.append(now);
        now += reloadCost;
    }

    void armed(int ms)
    {
        QVERIFY2(dueAt < 0, "a second wait armed while one runs");
        waits.append(ms);
        dueAt = now + ms;
    }
};

} // namespace

class tst_ReloadScheduler : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void burstIsOneReloadOnTheNextTurn();
    void announcementsSoonAfterWait();
    void sustainedStorm_data();
    void sustainedStorm();
    void pauseCountsFromTheEndOfAReload();
    void quietTimeReloadsAtOnce();
    void realTimerEndsTheWait();
};

void tst_ReloadScheduler::burstIsOneReloadOnTheNextTurn()
{
    Storm storm;
    for (int i = 0; i < 3000; ++i)
        storm.scheduler.request();
    QVERIFY(storm.scheduler.isPending());
    QVERIFY(storm.reloadTimes.isEmpty());
    storm.turn();
    QCOMPARE(storm.reloadTimes.size(), 1);
    QVERIFY(storm.waits.isEmpty());
    QVERIFY(!storm.scheduler.isPending());
    storm.turn();
    QCOMPARE(storm.reloadTimes.size(), 1);
}

void tst_ReloadScheduler::announcementsSoonAfterWait()
{
    Storm storm;
    storm.scheduler.request();
    storm.turn();
    QCOMPARE(storm.reloadTimes, QList<qint64>{0});

    // Within the pause: one wait for the rest of it, whatever follows.
    storm.now = 10;
    storm.scheduler.request();
    QCOMPARE(storm.waits, QList<int>{ReloadScheduler::minimumInterval - 10});
    for (storm.now = 20; storm.now < 200; storm.now += 20) {
        storm.scheduler.request();
        storm.turn();
    }
    QCOMPARE(storm.reloadTimes.size(), 1);
    QCOMPARE(storm.waits.size(), 1);

    // The wait ends: one reload, which reads what the files say by then.
    storm.now = ReloadScheduler::minimumInterval;
    storm.expire();
    QCOMPARE(storm.reloadTimes, (QList<qint64>{0, ReloadScheduler::minimumInterval}));
    QVERIFY(!storm.scheduler.isPending());

    // An announcement after it is not lost.
    storm.now += 1;
    storm.scheduler.request();
    QCOMPARE(storm.waits.size(), 2);
    QCOMPARE(storm.waits.last(), ReloadScheduler::minimumInterval - 1);
    storm.now += storm.waits.last();
    storm.expire();
    QCOMPARE(storm.reloadTimes.size(), 3);
}

void tst_ReloadScheduler::sustainedStorm_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("reloadCost");
    QTest::newRow("200 a second") << 5 << 0;
    QTest::newRow("1000 a second") << 1 << 0;
    QTest::newRow("200 a second, reloads of 40 ms") << 5 << 40;
    QTest::newRow("every 300 ms, slower than the pause") << 300 << 0;
}

void tst_ReloadScheduler::sustainedStorm()
{
    QFETCH(int, period);
    QFETCH(int, reloadCost);
    Storm storm;
    storm.reloadCost = reloadCost;
    const qint64 length = 9000;
    qint64 lastAnnouncement = 0;
    int announcements = 0;
    for (qint64 t = 0; t < length; t += period) {
        storm.now = qMax(storm.now, t);
        storm.expire();
        storm.scheduler.request();
        lastAnnouncement = storm.now;
        ++announcements;
        storm.turn();
    }
    // The storm is over; the clock runs on until nothing is pending.
    while (storm.scheduler.isPending()) {
        QVERIFY(storm.dueAt >= 0);
        storm.now = storm.dueAt;
        storm.expire();
        storm.turn();
    }

    const int reloads = storm.reloadTimes.size();
    qInfo("%d reloads for %d announcements over %lld ms", reloads, announcements, length);
    const int pause = ReloadScheduler::minimumInterval + reloadCost;
    QVERIFY(reloads >= 1);
    QVERIFY2(reloads <= int(length / pause) + 2, qPrintable(QString::number(reloads)));
    if (period >= pause)
        QCOMPARE(reloads, announcements);
    for (int i = 1; i < reloads; ++i)
        QVERIFY(storm.reloadTimes.at(i) - storm.reloadTimes.at(i - 1) >= pause);
    // The last announcement was read, soon after it was made.
    QVERIFY(storm.reloadTimes.last() >= lastAnnouncement);
    QVERIFY(storm.reloadTimes.last() - lastAnnouncement <= ReloadScheduler::minimumInterval);
}

void tst_ReloadScheduler::pauseCountsFromTheEndOfAReload()
{
    Storm storm;
    storm.reloadCost = 100;
    storm.scheduler.request();
    storm.turn();
    QCOMPARE(storm.now, 100);
    storm.scheduler.request();
    QCOMPARE(storm.waits, QList<int>{ReloadScheduler::minimumInterval});
}

void tst_ReloadScheduler::quietTimeReloadsAtOnce()
{
    Storm storm;
    storm.scheduler.request();
    storm.turn();
    storm.now = 10 * ReloadScheduler::minimumInterval;
    storm.scheduler.request();
    QVERIFY(storm.waits.isEmpty());
    storm.turn();
    QCOMPARE(storm.reloadTimes.size(), 2);
}

void tst_ReloadScheduler::realTimerEndsTheWait()
{
    // Qt's clock and timer: the second of two requests is run by the timer.
    int reloads = 0;
    ReloadScheduler scheduler([&reloads] { ++reloads; });
    scheduler.request();
    QTRY_COMPARE(reloads, 1);
    scheduler.request();
    scheduler.request();
    QTRY_COMPARE(reloads, 2);
    QVERIFY(!scheduler.isPending());
}

QTEST_GUILESS_MAIN(tst_ReloadScheduler)
#include "tst_reloadscheduler.moc"
