#ifndef QTVERSION_H
#define QTVERSION_H

#include <QSize>

class QPalette;

// What the theme does to the application that only one Qt major version has.
// Each version implements these in a file of its own (qtversion_qt5.cpp,
// qtversion_qt6.cpp); the settings record is the same in both.
namespace QtVersion {

// Marks every brush of every colour group as set, as it stands. Qt 5 keeps one
// mark per role, Qt 6 one per group and role.
void markEveryBrushSet(QPalette &palette);

// The minimum size of interactive widgets. Qt 6 has no global strut: the
// record keeps the setting, and it has no effect there.
void applyGlobalStrut(const QSize &strut);

// High-dpi pixmaps for this program. Always on in Qt 6, where the attribute
// is obsolete.
void useHighDpiPixmaps();

} // namespace QtVersion

#endif
