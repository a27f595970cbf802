#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QByteArray>
#include <QString>

// A private home and XDG tree for one test process. Call isolate() from the
// test's static initMain(), before any QSettings or application object exists,
// so that nothing reads or writes the developer's real settings.
class TestEnvironment
{
public:
    static void isolate();

    // The temporary home directory made by isolate().
    static QString home();

    // Writes (or replaces) a file below the home directory, making its folders.
    static bool writeFile(const QString &relativePath, const QByteArray &contents);
    static bool removeFile(const QString &relativePath);

    // The user's "Trolltech" toolkit settings file and the desktop's theme files.
    static QString toolkitSettingsPath();
    static QString themeFilePath(const QString &suffix = QString());
    static QString paletteFilePath();

    // Directory standing in for /etc/xdg (system-wide settings fallbacks).
    static QString systemConfigDir();
};

#endif
