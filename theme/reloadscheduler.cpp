#include "reloadscheduler.h"

#include <utility>

ReloadScheduler::ReloadScheduler(std::function<void()> reloadCall, QObject *parent)
    : ReloadScheduler(std::move(reloadCall), nullptr, nullptr, parent)
{
}

ReloadScheduler::ReloadScheduler(std::function<void()> reloadCall, Clock clockCall, Arm armCall, QObject *parent)
    : QObject(parent)
    , reload(std::move(reloadCall))
    , clock(std::move(clockCall))
    , arm(std::move(armCall))
{
    if (!clock) {
        monotonic.start();
        clock = [this] { return monotonic.elapsed(); };
    }
    if (!arm) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, &ReloadScheduler::fire);
        arm = [this](int milliseconds) { timer.start(milliseconds); };
    }
}

void ReloadScheduler::request()
{
    if (pending)
        return;
    pending = true;
    const qint64 since = clock() - lastEnd;
    if (!hasRun || since < 0 || since >= minimumInterval) {
        // Everything the event loop holds already comes first, so that a
        // burst is over by the time the files are read.
        QMetaObject::invokeMethod(this, &ReloadScheduler::run, Qt::QueuedConnection);
        return;
    }
    waiting = true;
    arm(int(minimumInterval - since));
}

void ReloadScheduler::fire()
{
    if (!waiting)
        return;
    waiting = false;
    run();
}

void ReloadScheduler::run()
{
    pending = false;
    waiting = false;
    reload();
    // Counted from the end: a slow reload does not eat the pause after it.
    lastEnd = clock();
    hasRun = true;
}
