/*
 * Answers with path, the Qt 6 successor of Qt 5's location.
 */
#include "qtbinaries.h"

#include <QLibraryInfo>

QString qtBinariesDirectory()
{
    return QLibraryInfo::path(QLibraryInfo::BinariesPath);
}
