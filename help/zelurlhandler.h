#ifndef ZELURLHANDLER_H
#define ZELURLHANDLER_H

#include <QObject>

#include <atomic>

class QUrl;

// Shows "help" URLs in the desktop's help viewer. The theme registers it with
// QDesktopServices, which calls openHelp by name.
class ZelUrlHandler : public QObject
{
    Q_OBJECT

public:
    explicit ZelUrlHandler(QObject *parent = nullptr);

public Q_SLOTS:
    // Callable from any thread; the request is shown in this object's thread.
    void openHelp(const QUrl &url);

private:
    void show(const QUrl &url);

    // Requests from other threads posted to this object's thread and not yet
    // shown. While there are any, requests made in this thread queue up
    // behind them, so that the viewer sees every thread's requests in order.
    std::atomic<int> queuedRequests{0};
};

#endif
