// `cmake --install` of the finished build puts the plugin where Qt looks for
// platform themes under the chosen prefix, the dialog stand-in into the
// prefix's library directory with its soname link, and an application loads
// the theme from there alone.

#include "proberunner.h"
#include "testenvironment.h"
#include "testqt.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <algorithm>

// Installs the finished build once into a scratch staging root, then examines the outcome from
// several sides: file placement, links, strays and actual loading. Qt Test calls initTestCase()
// before the other slots and skips them if it fails, so each of them may rely on root and prefix
// being set and the tree being complete. They find installed files through staged(), which repeats
// the path mapping that DESTDIR causes.
class tst_Install : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it constructs the application object, so the isolation is in place
    // before Qt reads its environment.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void pluginInPlatformThemeDirectory();
    void standInWithSonameLink();
    void nothingOutsidePrefix();
    void loadsFromPrefix();

private:
    // Where a destination of the install lands inside the staging root.
    QString staged(const QString &destination) const;

    QTemporaryDir scratch;
    QString root;
    QString prefix;
};

// With root /tmp/t/root and prefix /tmp/t/prefix, "lib" becomes /tmp/t/root/tmp/t/prefix/lib,
// while an absolute "/usr/lib" ignores the prefix and becomes /tmp/t/root/usr/lib.
QString tst_Install::staged(const QString &destination) const
{
    if (QDir::isAbsolutePath(destination))
        return root + destination;
    return root + prefix + QLatin1Char('/') + destination;
}

void tst_Install::initTestCase()
{
    QVERIFY(scratch.isValid());
    // DESTDIR as well as the prefix: a destination that some install rule gives
    // as an absolute path still cannot reach the real file system.
    root = scratch.filePath(QStringLiteral("root"));
    prefix = scratch.filePath(QStringLiteral("prefix"));

    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), root);
    install.setProcessEnvironment(env);
    // Puts error output into what readAll() returns, so the failure message below shows it.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(ZEL_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    QVERIFY2(install.waitForFinished(120000), "cmake --install did not finish");
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void tst_Install::pluginInPlatformThemeDirectory()
{
    const QString directory = staged(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR));
    const QFileInfo plugin(directory + QStringLiteral("/" ZEL_PLUGIN_FILE_NAME));
    // isFile() follows links, so a link to a plugin elsewhere would pass without the second
    // condition.
    QVERIFY2(plugin.isFile() && !plugin.isSymLink(), qPrintable(plugin.filePath()));
    QCOMPARE(QFileInfo(directory).fileName(), QStringLiteral("platformthemes"));

#ifdef ZEL_PLUGIN_DIR_FOLLOWS_QT
    // Below the prefix, the same place as Qt's own plugin directory below Qt's.
    const QString qtPlugins = QDir(TestQt::libraryPath(QLibraryInfo::PrefixPath))
                                  .relativeFilePath(TestQt::libraryPath(QLibraryInfo::PluginsPath));
    // With Qt's prefix at /usr and its plugins in /usr/lib/qt/plugins, the relative part is
    // lib/qt/plugins, and the install directory must be lib/qt/plugins/platformthemes.
    QCOMPARE(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR), qtPlugins + QStringLiteral("/platformthemes"));
#endif
}

void tst_Install::standInWithSonameLink()
{
#ifdef ZEL_STANDIN_SONAME
    const QString libraryDirectory = staged(QStringLiteral(ZEL_INSTALL_LIBDIR));
    const QFileInfo link(libraryDirectory + QStringLiteral("/" ZEL_STANDIN_SONAME));
    const QFileInfo file(libraryDirectory + QStringLiteral("/" ZEL_STANDIN_FILE_NAME));
    QCOMPARE(link.fileName(), TestQt::standInSoname());
    QVERIFY2(file.isFile() && !file.isSymLink(), qPrintable(file.filePath()));
    QVERIFY2(link.isSymLink(), qPrintable(link.filePath()));
    // A dangling link has an empty canonical path and fails here, because the file is already
    // known to exist.
    QCOMPARE(QFileInfo(link.symLinkTarget()).canonicalFilePath(), file.canonicalFilePath());
    // Relative, so that the link stays right wherever the tree is moved.
    char buffer[4096];
    // symLinkTarget() returns an absolute path even for a relative link, so the stored text has to
    // be read directly. readlink() adds no terminator and cuts long targets silently; a result
    // that fills the buffer is therefore refused, and the length is passed on explicitly.
    const ssize_t length = ::readlink(QFile::encodeName(link.filePath()).constData(), buffer, sizeof buffer);
    QVERIFY(length > 0 && size_t(length) < sizeof buffer);
    const QString target = QFile::decodeName(QByteArray(buffer, int(length)));
    QVERIFY2(QDir::isRelativePath(target), qPrintable(target));
#else
    QSKIP("the build uses the system's dialog library; no stand-in is installed");
#endif
}

void tst_Install::nothingOutsidePrefix()
{
    // The closing slash keeps a sibling such as prefix-old from counting as inside prefix.
    QStringList allowed{root + prefix + QLatin1Char('/')};
    if (QDir::isAbsolutePath(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR)))
        allowed.append(staged(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR)) + QLatin1Char('/'));

    int files = 0;
    // System makes the iterator list dangling links too, and Hidden the dot files.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        const bool inside = std::any_of(allowed.cbegin(), allowed.cend(),
                                        [&path](const QString &start) { return path.startsWith(start); });
        QVERIFY2(inside, qPrintable(path));
    }
    // An empty tree would otherwise pass, as the loop would have nothing to reject.
    QVERIFY(files > 0);
}

void tst_Install::loadsFromPrefix()
{
    QProcessEnvironment env;
    // Qt appends platformthemes to each plugin path itself, so the variable names the parent
    // directory.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QFileInfo(staged(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR))).path());
    // Whatever the plugin needs must be found from where it was installed.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
    const QJsonObject probe = ProbeRunner::run(scratch.filePath(QStringLiteral("home")), env,
                                               {QStringLiteral("--libraries")});
    QVERIFY2(!probe.isEmpty(), qPrintable(ProbeRunner::failure()));
    QVERIFY2(probe.value(QStringLiteral("loaded")).toBool(), "the theme did not load from the prefix");

    const QString installedPlugin =
        QFileInfo(staged(QStringLiteral(ZEL_PLUGIN_INSTALL_DIR)) + QStringLiteral("/" ZEL_PLUGIN_FILE_NAME))
            .canonicalFilePath();
    // Both sides of the comparisons below are canonical, so a temporary or build directory reached
    // through a link still matches.
    const QString buildDirectory = QFileInfo(QStringLiteral(ZEL_BUILD_DIR)).canonicalFilePath() + QLatin1Char('/');
    const QString installedRoot = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
    bool pluginSeen = false;
    const QJsonArray libraries = probe.value(QStringLiteral("libraries")).toArray();
    QVERIFY(!libraries.isEmpty());
    for (const QJsonValue &value : libraries) {
        const QString library = QFileInfo(value.toString()).canonicalFilePath();
        pluginSeen = pluginSeen || library == installedPlugin;
        QVERIFY2(!library.startsWith(buildDirectory), qPrintable(library));
        // Libraries from the system may come from anywhere but the build directory; the dialog
        // library, if loaded, must come from the staged tree.
        if (QFileInfo(library).fileName().startsWith(QLatin1String("libzelfiledialog.so")))
            QVERIFY2(library.startsWith(installedRoot), qPrintable(library));
    }
    // Without this, a list that lacks the plugin altogether would satisfy the loop.
    QVERIFY2(pluginSeen, qPrintable(installedPlugin));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
