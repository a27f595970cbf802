#include "helplocation.h"

#include <QUrl>

HelpLocation helpLocation(const QUrl &url, const QString &localeName, const QString &applicationName)
{
    QString document = url.host();
    if (document.isEmpty())
        document = applicationName;

    QString anchor = url.fragment();
    if (!anchor.isEmpty())
        anchor.prepend(QLatin1Char('#'));

    const QString language = localeName.section(QLatin1Char('_'), 0, 0);

    // Plain joins on purpose: the result is a Qt Help address and a path that
    // the viewer resolves itself.
    HelpLocation location;
    location.viewerUrl = QLatin1String("qthelp://zelhelp.") + language + QLatin1String("/doc/") + document
        + QLatin1Char('/') + document + QLatin1String(".html") + anchor;
    location.collectionFile = QLatin1String("/usr/share/doc/zel/qthelp") + QLatin1Char('/') + language
        + QLatin1String("/zelhelp.qhc");
    return location;
}
