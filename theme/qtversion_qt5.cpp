// Qt 5: the strut and the high-dpi pixmaps are the application's to set.

#include "qtversion.h"

#include <QApplication>

namespace QtVersion {

void applyGlobalStrut(const QSize &strut)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setGlobalStrut(strut);
}

void useHighDpiPixmaps()
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
}

} // namespace QtVersion
