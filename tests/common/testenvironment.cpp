/*
 * Gives the test process a temporary home and points the home and XDG variables into it. The file
 * helpers work below that directory, and the path helpers supply names for them. isolate() must
 * run first, because home() is empty until then and paths built on it would start at the
 * filesystem root.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Removed with the other statics when the test process ends.
std::unique_ptr<QTemporaryDir> homeDir;

// Unset by isolate(), so that the session the tests are started from does not influence their
// results.
const char *const desktopVariables[] = {
    "DESKTOP_SESSION", "ZEL_ICON_THEME", "QT_STYLE_OVERRIDE", "SUDO_USER",
    "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "QT_SCALE_FACTOR",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
};

} // namespace

void TestEnvironment::isolate()
{
    // A second call keeps the existing tree and the files already written there.
    if (homeDir)
        return;
    homeDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/zel-test-XXXXXX"));
    const QString root = homeDir->path();
    const QString dirs[] = {QStringLiteral("/.config"), QStringLiteral("/xdg"), QStringLiteral("/.local/share"),
                            QStringLiteral("/.cache"), QStringLiteral("/runtime")};
    for (const QString &dir : dirs)
        QDir().mkpath(root + dir);
    // The XDG rules want the runtime directory open to its owner alone, and Qt complains about
    // other permissions.
    QFile::setPermissions(root + QLatin1String("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QLatin1String("/.config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QLatin1String("/xdg")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QLatin1String("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QLatin1String("/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QLatin1String("/runtime")));
    for (const char *name : desktopVariables)
        qunsetenv(name);
}

QString TestEnvironment::home()
{
    return homeDir ? homeDir->path() : QString();
}

bool TestEnvironment::writeFile(const QString &relativePath, const QByteArray &contents)
{
    const QString path = home() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees the old
    // contents or the new, not half of them. commit() also fails after a failed write, which is
    // why write() is not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return file.commit();
}

bool TestEnvironment::removeFile(const QString &relativePath)
{
    // False also when there was no such file.
    return QFile::remove(home() + QLatin1Char('/') + relativePath);
}

QString TestEnvironment::toolkitSettingsPath()
{
    return QStringLiteral(".config/Trolltech.conf");
}

QString TestEnvironment::themeFilePath(const QString &suffix)
{
    // The suffix is appended as it is, without a separator: ".bak" gives
    // ".zel/theme/current.themerc.bak".
    return QLatin1String(".zel/theme/current.themerc") + suffix;
}

QString TestEnvironment::paletteFilePath()
{
    return QStringLiteral(".zel/paletterc");
}

QString TestEnvironment::systemConfigDir()
{
    // Absolute, unlike the paths above, which are relative to home() as writeFile() expects. It is
    // the directory isolate() puts in XDG_CONFIG_DIRS.
    return home() + QLatin1String("/xdg");
}
