#ifndef GLOBALSTRUT_H
#define GLOBALSTRUT_H

#include <QString>

// The application's global strut, as the style panel shows it. Qt 6 has none;
// each Qt major version answers in a file of its own (globalstrut_qt5.cpp, _qt6.cpp).
QString globalStrutDescription();

#endif
