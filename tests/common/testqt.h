#ifndef TESTQT_H
#define TESTQT_H

#include <QLibraryInfo>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

#include <xcb/xcb.h>

// What the tests ask of Qt that Qt 5 and Qt 6 spell differently, or that only
// one of them has. Each Qt major version answers in a file of its own
// (testqt_qt5.cpp, testqt_qt6.cpp).
namespace TestQt {

// The Qt enum of library paths, whatever this Qt calls its type.
using LibraryPath = decltype(QLibraryInfo::BinariesPath);
QString libraryPath(LibraryPath path);

// A palette's marks of the brushes set, and every brush marked: Qt 5 keeps one
// mark per role, Qt 6 one per group and role.
quint64 resolveMask(const QPalette &palette);
void markEveryBrushSet(QPalette &palette);
void clearResolveMask(QPalette &palette);

// Qt's help collection generator: among Qt's programs in Qt 5, its internal
// executables in Qt 6.
QString helpGeneratorPath();

// The functions every Qt plugin exports, sorted.
QStringList pluginEntryPoints();

// The soname of the file-dialog stand-in built for this Qt: the Qt 6 one has
// the toolkit in its name.
QString standInSoname();

// Whether icons shown in a classic X11 tray, which Qt embeds by itself (the
// theme makes no tray icon there), leave heap in use behind. Qt 6.4 keeps
// about 65 bytes per icon until exit; Memcheck finds nothing lost then, and
// no allocation above massif's threshold passes through the theme.
bool classicTrayIconsKeepHeap();

// The application's own xcb connection, null off X11, and the root window of
// its (first) screen.
xcb_connection_t *applicationConnection();
xcb_window_t applicationRootWindow();

// How many StyleChange events a widget receives for one reload of the theme:
// the new style's, and in Qt 6 one more for the theme change, which Qt 5 does
// not send to widgets.
int styleChangesPerReload();

// Whether an MDI subwindow's title bar takes up a new style and a new font
// that arrive in one reload: Qt 6 keeps the look of the old font.
bool mdiTitleFollowsStyleAndFont();

// QApplication::desktop(), which Qt 6 dropped, and its native window.
bool hasDesktopWidget();
WId desktopWidgetId();

// Qt 6 has no global strut: a test of the applied strut is Qt 5's alone.
bool hasGlobalStrut();
QSize applicationGlobalStrut();

// Qt 6 always uses high-dpi pixmaps, and its attribute reads false whatever
// was set: a test of the attribute is Qt 5's alone.
bool hasHighDpiPixmapsAttribute();
bool highDpiPixmapsAttribute();
void setHighDpiPixmapsAttribute(bool on);

} // namespace TestQt

#endif
