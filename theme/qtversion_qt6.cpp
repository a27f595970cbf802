// Qt 6 dropped the global strut and always uses high-dpi pixmaps: there is
// nothing to set.

#include "qtversion.h"

namespace QtVersion {

void applyGlobalStrut(const QSize &strut)
{
    Q_UNUSED(strut)
}

void useHighDpiPixmaps()
{
}

} // namespace QtVersion
