#ifndef QTBINARIES_H
#define QTBINARIES_H

#include <QString>

// The directory of the Qt programs of the Qt this application runs on, where
// that Qt's Assistant is: /usr/lib/qt5/bin or /usr/lib/qt6/bin on Debian. Each
// Qt major version asks it in a file of its own (qtbinaries_qt5.cpp, _qt6.cpp).
QString qtBinariesDirectory();

#endif
