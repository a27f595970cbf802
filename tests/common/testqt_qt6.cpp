/*
 * Answers the TestQt questions for Qt 6. The X11 answers come from the application's native
 * interface and from xcb directly, and the root window is derived from the connection. Features
 * that Qt 6 lacks get fixed placeholder values, so a test should ask the matching has-function
 * first.
 */
#include "testqt.h"

#include <QGuiApplication>

namespace TestQt {

QString libraryPath(LibraryPath path)
{
    return QLibraryInfo::path(path);
}

quint64 resolveMask(const QPalette &palette)
{
    return palette.resolveMask();
}

void markEveryBrushSet(QPalette &palette)
{
    constexpr int brushes = QPalette::NColorGroups * QPalette::NColorRoles;
    // One bit per group and role: three groups of 21 roles make 63 bits. The 1 must have the
    // mask's own 64-bit type, as a shift of that size overflows an int.
    palette.setResolveMask((QPalette::ResolveMask(1) << brushes) - 1);
}

void clearResolveMask(QPalette &palette)
{
    palette.setResolveMask(0);
}

QString helpGeneratorPath()
{
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1String("/qhelpgenerator");
}

QStringList pluginEntryPoints()
{
    return {QStringLiteral("qt_plugin_instance"), QStringLiteral("qt_plugin_query_metadata_v2")};
}

QString standInSoname()
{
    return QStringLiteral("libzelfiledialog-qt6.so.2");
}

bool classicTrayIconsKeepHeap()
{
    return true;
}

xcb_connection_t *applicationConnection()
{
    // Null before the application object exists, and the interface is null when the platform is
    // not X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool mdiTitleFollowsStyleAndFont()
{
    return false;
}

int styleChangesPerReload()
{
    return 2;
}

xcb_window_t applicationRootWindow()
{
    xcb_connection_t *connection = applicationConnection();
    if (!connection)
        return XCB_WINDOW_NONE;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // With no screen left in the iterator, its data pointer must not be read.
    if (!screens.rem)
        return XCB_WINDOW_NONE;
    return screens.data->root;
}

bool hasDesktopWidget()
{
    return false;
}

WId desktopWidgetId()
{
    // Zero is no window id; hasDesktopWidget() tells a test not to use it.
    return 0;
}

bool hasGlobalStrut()
{
    return false;
}

QSize applicationGlobalStrut()
{
    // A default QSize is invalid, -1 by -1, and so differs from an empty strut of 0 by 0.
    return QSize();
}

bool hasHighDpiPixmapsAttribute()
{
    return false;
}

bool highDpiPixmapsAttribute()
{
    return true;
}

void setHighDpiPixmapsAttribute(bool on)
{
    Q_UNUSED(on)
}

} // namespace TestQt
