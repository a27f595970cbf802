#ifndef HELPLOCATION_H
#define HELPLOCATION_H

#include <QString>

class QUrl;

// Where the desktop help shows a "help" URL: the page inside the help
// collection of one language, and that collection's file.
struct HelpLocation
{
    QString viewerUrl;
    QString collectionFile;
};

// The document is the URL's host (the application name when there is none),
// the anchor its fragment, the language the locale name up to its first "_".
HelpLocation helpLocation(const QUrl &url, const QString &localeName, const QString &applicationName);

#endif
