#ifndef QTDEFAULTSUFFIX_H
#define QTDEFAULTSUFFIX_H

#include <QString>

// The one rule of QFileDialog's that the helper follows and that Qt 5 and Qt 6
// differ in. Each Qt major version answers in a file of its own
// (qtdefaultsuffix_qt5.cpp, qtdefaultsuffix_qt6.cpp).
namespace QtDefaultSuffix {

// Whether QFileDialog takes the native dialog's answer `path`, a file's path,
// to have a suffix already, and so adds no default suffix to it: Qt 5 when
// the path has a dot anywhere, Qt 6 when its last segment has one.
bool pathHasSuffix(const QString &path);

} // namespace QtDefaultSuffix

#endif
