#ifndef THEMECONTRACT_H
#define THEMECONTRACT_H

#include <QByteArray>
#include <QString>

#ifndef ZEL_PLUGIN_PATH
#error "ZEL_PLUGIN_PATH must name the build tree's plugin folder"
#endif

// What the built theme shows outside itself, as several suites meet it.

// The module in the build tree's plugin folder: the very file that Qt's plugin
// loading opens for the tests that run under the theme.
inline QString themeModulePath()
{
    return QStringLiteral(ZEL_PLUGIN_PATH "/platformthemes/libzelplatformtheme.so");
}

// The root-window property whose changes announce new settings to the
// applications on this display.
inline QByteArray settingsPropertyName()
{
    return "_QT_SETTINGS_TIMESTAMP_" + qgetenv("DISPLAY");
}

// The application property under which the file-dialog helper publishes its
// extra object for the desktop's dialog library, while one of its dialogs runs.
inline constexpr char fileDialogExtraProperty[] = "zelFileDialogExtra";

#endif
