#include "zelurlhandler.h"

#include "helplocation.h"
#include "helpviewer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QUrl>

ZelUrlHandler::ZelUrlHandler(QObject *parent)
    : QObject(parent)
{
}

void ZelUrlHandler::openHelp(const QUrl &url)
{
    // QDesktopServices calls this in whichever thread opened the URL. The
    // viewer process, its pipe and its timers belong to one thread, this
    // object's (the GUI thread); the caller's answer stays the same.
    if (QThread::currentThread() == thread() && queuedRequests.load() == 0) {
        show(url);
        return;
    }
    ++queuedRequests;
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            --queuedRequests;
            show(url);
        },
        Qt::QueuedConnection);
}

void ZelUrlHandler::show(const QUrl &url)
{
    // Locale and application name may change during the application's life.
    const HelpLocation location = helpLocation(url, QLocale::system().name(), QCoreApplication::applicationName());
    // The pending contents synchronisation ends with this handler.
    showHelpInViewer(location.viewerUrl, location.collectionFile, this);
}
