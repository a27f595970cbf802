#include "zelurlhandler.h"

#include "helplocation.h"
#include "helpviewer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>

ZelUrlHandler::ZelUrlHandler(QObject *parent)
    : QObject(parent)
{
}

void ZelUrlHandler::openHelp(const QUrl &url)
{
    // Locale and application name may change during the application's life.
    const HelpLocation location = helpLocation(url, QLocale::system().name(), QCoreApplication::applicationName());
    // The pending contents synchronisation ends with this handler.
    showHelpInViewer(location.viewerUrl, location.collectionFile, this);
}
