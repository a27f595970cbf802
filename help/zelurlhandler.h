#ifndef ZELURLHANDLER_H
#define ZELURLHANDLER_H

#include <QRecursiveMutex>
#include <QObject>

#include <atomic>

class QThread;
class QUrl;

// Shows "help" URLs in the desktop's help viewer. The theme registers it with
// QDesktopServices, which calls openHelp by name.
class ZelUrlHandler : public QObject
{
    Q_OBJECT

public:
    explicit ZelUrlHandler(QObject *parent = nullptr);
    // Delivers what is still on its way to the viewer.
    ~ZelUrlHandler() override;

public Q_SLOTS:
    // Callable from any thread; the request is shown in this object's thread
    // or, once its event loop has ended, in a thread of the handler's own.
    void openHelp(const QUrl &url);

private:
    void show(const QUrl &url, QObject *context);
    // The application's event loop has ended: nothing posted to this thread
    // would reach the viewer any more.
    void eventLoopEnded();
    // Under `lock`: the courier, started when first needed, and a request sent to it.
    QObject *courierLocked();
    void forwardLocked(const QUrl &url);

    // Requests from other threads posted to this object's thread and not yet
    // shown. While there are any, requests made in this thread queue up
    // behind them, so that the viewer sees every thread's requests in order.
    std::atomic<int> queuedRequests{0};

    // Recursive: requests posted before the end are handed on while it is held.
    QRecursiveMutex lock;
    // Once the event loop has ended, every request goes to the courier, an
    // object in a thread of its own that keeps the viewer from then on.
    bool loopEnded = false;
    bool closed = false;
    QThread *courierThread = nullptr;
    QObject *courier = nullptr;
};

#endif
