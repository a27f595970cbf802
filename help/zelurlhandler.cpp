#include "zelurlhandler.h"

#include "helplocation.h"
#include "helpviewer.h"
#include "helpviewer_p.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QUrl>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>

namespace {

// Serves the viewer once the application's event loop has ended, and gives
// it back to `home` when its own loop ends. (QThread::create would make the
// module impossible to unload: its shared state is a unique symbol.)
class CourierThread : public QThread
{
public:
    explicit CourierThread(QThread *homeThread)
        : home(homeThread)
    {
    }

protected:
    void run() override
    {
        QEventLoop loop;
        loop.exec();
        // The loop ends as soon as it is told to, leaving requests posted
        // after its last pass undelivered; nothing is posted here any more
        // once the handler is closed, so these are the last.
        QCoreApplication::sendPostedEvents();
        finishViewerRequests(home);
    }

private:
    QThread *home;
};

} // namespace

ZelUrlHandler::ZelUrlHandler(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ZelUrlHandler::eventLoopEnded);
}

ZelUrlHandler::~ZelUrlHandler()
{
    QThread *thread = nullptr;
    QObject *lastCourier = nullptr;
    {
        QMutexLocker locker(&lock);
        closed = true;
        thread = courierThread;
        lastCourier = courier;
        courierThread = nullptr;
        courier = nullptr;
    }
    if (!thread)
        return;
    // The courier's thread shows what it still holds, writes the viewer's
    // pipe out and gives the viewer back to this thread, where it is
    // detached at exit.
    thread->quit();
    thread->wait();
    delete lastCourier;
    delete thread;
}

void ZelUrlHandler::openHelp(const QUrl &url)
{
    // QDesktopServices calls this in whichever thread opened the URL. The
    // viewer process, its pipe and its timers belong to one thread, this
    // object's (the GUI thread) while its event loop runs; the caller's answer
    // stays the same.
    QMutexLocker locker(&lock);
    // Only while this handler is being deleted and still registered.
    if (closed)
        return;
    if (loopEnded) {
        forwardLocked(url);
        return;
    }
    if (QThread::currentThread() == thread() && queuedRequests.load() == 0) {
        locker.unlock();
        show(url, this);
        return;
    }
    ++queuedRequests;
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            --queuedRequests;
            show(url, this);
        },
        Qt::QueuedConnection);
}

void ZelUrlHandler::eventLoopEnded()
{
    {
        QMutexLocker locker(&lock);
        if (loopEnded)
            return;
        loopEnded = true;
        // Made now, while the application object exists: a thread's event
        // loop needs it to start. The viewer moves along with the requests;
        // it can only be pushed from the thread it is in, this one.
        QObject *target = courierLocked();
        if (helpViewerProcess())
            moveViewerToThread(target->thread());
        // Requests that were posted here before go on to the courier first,
        // so that each thread's requests reach the viewer in order.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void ZelUrlHandler::forwardLocked(const QUrl &url)
{
    QObject *target = courierLocked();
    QMetaObject::invokeMethod(
        target, [this, url, target] { show(url, target); }, Qt::QueuedConnection);
}

QObject *ZelUrlHandler::courierLocked()
{
    if (!courier) {
        courierThread = new CourierThread(thread());
        courierThread->setObjectName(QStringLiteral("help viewer"));
        courier = new QObject;
        courier->moveToThread(courierThread);
        // Qt delivers no event in a thread once the application object is
        // gone, unless the thread says it needs none: the last requests come
        // while the application is being destroyed.
        QObjectPrivate::get(courier)->threadData.loadRelaxed()->requiresCoreApplication = false;
        courierThread->start();
        // Returns once the courier's event loop runs.
        QMetaObject::invokeMethod(
            courier, [] {}, Qt::BlockingQueuedConnection);
    }
    return courier;
}

void ZelUrlHandler::show(const QUrl &url, QObject *context)
{
    {
        QMutexLocker locker(&lock);
        // Posted here before the event loop ended, and shown only now.
        if (loopEnded && context == this) {
            if (closed)
                return;
            forwardLocked(url);
            return;
        }
    }
    // Locale and application name may change during the application's life.
    const HelpLocation location = helpLocation(url, QLocale::system().name(), QCoreApplication::applicationName());
    // The pending contents synchronisation ends with the context.
    showHelpInViewer(location.viewerUrl, location.collectionFile, context);
}
