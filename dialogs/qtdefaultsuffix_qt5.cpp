// Qt 5: any dot in the path counts, in a directory's name too.

#include "qtdefaultsuffix.h"

namespace QtDefaultSuffix {

bool pathHasSuffix(const QString &path)
{
    return path.contains(QLatin1Char('.'));
}

} // namespace QtDefaultSuffix
