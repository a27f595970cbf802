/*
 * Reads the global strut and the high-dpi pixmap attribute from Qt's application classes. The
 * matching has-functions answer true, since Qt 5 offers both.
 */
#include "qtversion.h"

#include <QApplication>
#include "qtversion.h"

namespace TestQt {

QString libraryPath(LibraryPath path)
{
    return TestQt::libraryPath(path);
}

QString helpGeneratorPath()
{
    return TestQt::libraryPath(QLibraryInfo::BinariesPath) + QLatin1String("/qhelpgenerator");
}

xcb_connection_t *applicationConnection()
{
    return TestQt::applicationConnection();
}

bool hasGlobalStrut()
{
    return true;
}

QSize applicationGlobalStrut()
{
    return QApplication::globalStrut();
}

bool hasHighDpiPixmapsAttribute()
{
    return true;
}

bool highDpiPixmapsAttribute()
{
    return QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
}

void setHighDpiPixmapsAttribute(bool on)
{
    // Sets an application-wide attribute that outlasts the calling test, so a caller that changes
    // it has to restore the earlier value.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, on);
}

} // namespace TestQt
