#ifndef RELOADSCHEDULER_H
#define RELOADSCHEDULER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// When the theme reloads its settings after the desktop's announcements. A
// burst of them ends in one reload on the next turn of the event loop, which
// reads what the files say by then. A client that keeps announcing gets a
// reload at most every minimumInterval, the last one always after its last
// announcement.
class ReloadScheduler : public QObject
{
    Q_OBJECT

public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // Starts the wait for a reload that is due in the given milliseconds; when
    // it ends, fire() runs it.
    using Arm = std::function<void(int milliseconds)>;

    // From the end of one reload to the start of the next; a few a second at most.
    static constexpr int minimumInterval = 250;

    explicit ReloadScheduler(std::function<void()> reload, QObject *parent = nullptr);
    // With a clock and a timer of the caller's, for tests.
    ReloadScheduler(std::function<void()> reload, Clock clock, Arm arm, QObject *parent = nullptr);

    // One announcement. Requests made while a reload is pending only find it pending.
    void request();
    // The wait armed by request() has ended.
    void fire();

    bool isPending() const { return pending; }

private:
    void run();

    std::function<void()> reload;
    Clock clock;
    Arm arm;
    QElapsedTimer monotonic;
    QTimer timer;
    bool pending = false;
    bool waiting = false;
    bool hasRun = false;
    qint64 lastEnd = 0;
};

#endif
