/*
 * Answers the TestQt questions for Qt 5. The calls that need the running application go through
 * QApplication and QX11Info, while the has-functions and expected counts are constants that the
 * tests branch on.
 */
#include "testqt.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QX11Info>

namespace TestQt {

QString libraryPath(LibraryPath path)
{
    return QLibraryInfo::location(path);
}

quint64 resolveMask(const QPalette &palette)
{
    return palette.resolve();
}

void markEveryBrushSet(QPalette &palette)
{
    // One bit per role, with all the low bits set: 21 roles, for example, give 0x1fffff.
    palette.resolve((1u << QPalette::NColorRoles) - 1);
}

void clearResolveMask(QPalette &palette)
{
    // With no brush marked as set, resolving this palette against another takes every brush from
    // the other.
    palette.resolve(0);
}

QString helpGeneratorPath()
{
    return QLibraryInfo::location(QLibraryInfo::BinariesPath) + QLatin1String("/qhelpgenerator");
}

QStringList pluginEntryPoints()
{
    return {QStringLiteral("qt_plugin_instance"), QStringLiteral("qt_plugin_query_metadata")};
}

QString standInSoname()
{
    return QStringLiteral("libzelfiledialog.so.2");
}

bool classicTrayIconsKeepHeap()
{
    return false;
}

xcb_connection_t *applicationConnection()
{
    return QX11Info::connection();
}

bool mdiTitleFollowsStyleAndFont()
{
    return true;
}

int styleChangesPerReload()
{
    return 1;
}

xcb_window_t applicationRootWindow()
{
    // QX11Info returns an unsigned long, while xcb window ids have 32 bits.
    return xcb_window_t(QX11Info::appRootWindow());
}

bool hasDesktopWidget()
{
    return true;
}

WId desktopWidgetId()
{
    // winId() creates the native window if the desktop widget has none yet, so asking can itself
    // change the application's state.
    return QApplication::desktop()->winId();
}

bool hasGlobalStrut()
{
    return true;
}

QSize applicationGlobalStrut()
{
    return QApplication::globalStrut();
}

bool hasHighDpiPixmapsAttribute()
{
    return true;
}

bool highDpiPixmapsAttribute()
{
    return QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
}

void setHighDpiPixmapsAttribute(bool on)
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, on);
}

} // namespace TestQt
