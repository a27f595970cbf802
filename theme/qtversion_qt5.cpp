// Qt 5: the resolve mask has a bit per role; the strut and the high-dpi
// pixmaps are the application's to set.

#include "qtversion.h"

#include <QApplication>
#include <QPalette>

namespace QtVersion {

void markEveryBrushSet(QPalette &palette)
{
    palette.resolve((1u << QPalette::NColorRoles) - 1);
}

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
