/*
 * Answers with the Qt 5 call, location, which names the directory.
 */
#include "qtbinaries.h"

#include <QLibraryInfo>

QString qtBinariesDirectory()
{
    return QLibraryInfo::location(QLibraryInfo::BinariesPath);
}
