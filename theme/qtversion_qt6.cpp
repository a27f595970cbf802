// Qt 6: the resolve mask has a bit per group and role; Qt 6 dropped the
// global strut and always uses high-dpi pixmaps, so there is nothing to set.

#include "qtversion.h"

#include <QPalette>

namespace QtVersion {

void markEveryBrushSet(QPalette &palette)
{
    constexpr int brushes = QPalette::NColorGroups * QPalette::NColorRoles;
    palette.setResolveMask((QPalette::ResolveMask(1) << brushes) - 1);
}

void applyGlobalStrut(const QSize &strut)
{
    Q_UNUSED(strut)
}

void useHighDpiPixmaps()
{
}

} // namespace QtVersion
