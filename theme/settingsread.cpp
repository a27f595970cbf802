/*
 * Gathers the raw input of one settings load: the toolkit's INI files in look-up order, two files
 * under the home directory and one environment variable. Nothing is parsed here, so two results
 * can be compared cheaply before any parsing is done.
 */
#include "settingsread.h"

#include "settingsfile.h"
#include "themerules.h"

#include <QDir>

SettingsRead SettingsRead::now()
{
    SettingsRead read;
    read.toolkitFiles = RegularFile::readAll(SettingsFile::userScopePaths(QStringLiteral("Trolltech")),
                                             SettingsFile::maximumFileSize);
    const QString home = QDir::homePath();
    const QString suffix = ThemeRules::sessionSuffix(qgetenv("DESKTOP_SESSION"));
    // DESKTOP_SESSION "ZEL-Mobile" gives the suffix ".zel-mobile" and so
    // current.themerc.zel-mobile; a session not starting with "zel-" adds nothing.
    read.themeFile = RegularFile::read(home + QLatin1String("/.zel/theme/current.themerc") + suffix,
                                       SettingsFile::maximumFileSize);
    read.paletteFile = RegularFile::read(home + QLatin1String("/.zel/paletterc"), SettingsFile::maximumFileSize);
    read.iconThemeFromEnvironment = QString::fromLocal8Bit(qgetenv("ZEL_ICON_THEME"));
    return read;
}

bool SettingsRead::operator==(const SettingsRead &other) const
{
    return toolkitFiles == other.toolkitFiles && themeFile == other.themeFile && paletteFile == other.paletteFile
        && iconThemeFromEnvironment == other.iconThemeFromEnvironment;
}
