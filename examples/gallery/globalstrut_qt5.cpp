/*
 * Formats the width and height of QApplication's global strut in pixels.
 */
#include "globalstrut.h"

#include <QApplication>
#include <QSize>

QString globalStrutDescription()
{
    const QSize strut = QApplication::globalStrut();
    return QCoreApplication::translate("StyleView", "%1 × %2 px").arg(strut.width()).arg(strut.height());
}
