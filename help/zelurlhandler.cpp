#include "zelurlhandler.h"

#include <QUrl>

ZelUrlHandler::ZelUrlHandler(QObject *parent)
    : QObject(parent)
{
}

void ZelUrlHandler::openHelp(const QUrl &url)
{
    Q_UNUSED(url)
}
