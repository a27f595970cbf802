/*
 * Returns a fixed text where there is no strut to read.
 */
#include "globalstrut.h"

#include <QCoreApplication>

QString globalStrutDescription()
{
    return QCoreApplication::translate("StyleView", "(none in Qt 6)");
}
