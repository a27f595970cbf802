#ifndef PALETTEFROMSCRATCH_H
#define PALETTEFROMSCRATCH_H

#include "testqt.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QStringList>

// The palette of three colour lists as the toolkit settings describe it, made
// the plain way: derived from the button colour #dddfe4, each listed colour set
// over it, every role marked as set. What the theme's palette must equal.
inline QPalette paletteFromScratch(const QStringList &active, const QStringList &inactive, const QStringList &disabled)
{
    QPalette palette(QColor(0xdd, 0xdf, 0xe4));
    const QStringList *lists[] = {&active, &inactive, &disabled};
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (int g = 0; g < 3; ++g) {
        for (int role = 0; role < qMin(lists[g]->size(), int(QPalette::NColorRoles)); ++role) {
            QColor color;
            color.setNamedColor(lists[g]->at(role));
            palette.setBrush(groups[g], QPalette::ColorRole(role), QBrush(color, Qt::SolidPattern));
        }
    }
    TestQt::markEveryBrushSet(palette);
    return palette;
}

// Every brush of every group, the roles marked as set and the current group.
inline bool samePalette(const QPalette &a, const QPalette &b)
{
    if (!(a == b) || TestQt::resolveMask(a) != TestQt::resolveMask(b) || a.currentColorGroup() != b.currentColorGroup())
        return false;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &x = a.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
            const QBrush &y = b.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
            if (x.style() != y.style() || x.color().isValid() != y.color().isValid() || x.color().rgba() != y.color().rgba())
                return false;
        }
    }
    return true;
}

#endif
