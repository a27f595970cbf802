// Qt 6: only a dot in the file's own name counts.

#include "qtdefaultsuffix.h"

#include <QStringView>

namespace QtDefaultSuffix {

bool pathHasSuffix(const QString &path)
{
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.'));
}

} // namespace QtDefaultSuffix
