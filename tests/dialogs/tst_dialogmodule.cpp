// The file-dialog helper and the dialog library come from a module of their
// own, which the plugin loads only when an application asks for its first
// native file dialog. An application that opens none never loads the
// library; a missing or broken module leaves Qt's own dialogs and one warning.

#include "proberunner.h"
#include "testenvironment.h"
#include "themecontract.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Kept as int in the data table, which spares a metatype declaration; moduleOnDemand() casts it
// back.
enum class Module { Built, Missing, NotALibrary, WithoutFactory };

const QString builtModule = QStringLiteral(ZEL_DIALOGS_MODULE_PATH);

// Where the plugin looks for the module, relative to its own directory.
QString moduleBesidePlugin()
{
    // relativeFilePath() works on the text of the paths alone, so the result may climb: a plugin
    // in /b/platformthemes and a module at /b/extra/m.so give ../extra/m.so. Appended to another
    // plugin directory, it names the same spot there.
    return QDir(QStringLiteral(ZEL_PLUGIN_PATH "/platformthemes")).relativeFilePath(builtModule);
}

// True only when the file took all the bytes: write() returns -1 on error, which matches no size.
// The parent directory has to exist, since opening a file creates none.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A plugin directory holding a copy of the built plugin and, in the module's
// place, what the row asks for.
bool preparePlugins(const QString &plugins, Module module)
{
    const QString themes = plugins + QLatin1String("/platformthemes");
    const QString target = themes + QLatin1Char('/') + moduleBesidePlugin();
    // QFile::copy() neither creates directories nor overwrites, so the module's directory comes
    // first and the plugin directory must be a fresh one.
    if (!QDir().mkpath(QFileInfo(target).path())
        || !QFile::copy(themeModulePath(), themes + QLatin1String("/libzelplatformtheme.so")))
        return false;
    switch (module) {
    case Module::Built:
    case Module::Missing:
        return true;
    case Module::NotALibrary:
        // The literal is split because E is a hex digit: in one piece, \x7fE would be read as a
        // single escape.
        return writeBytes(target, "\x7f" "ELF, but only in name\n");
    case Module::WithoutFactory:
        return QFile::copy(QStringLiteral(ZEL_NO_FACTORY_MODULE_PATH), target);
    }
    return false;
}

// Relies on the QT_MESSAGE_PATTERN the test sets, which puts the category at the start of a
// message's line. A shorter category such as zel.theme does not match.
int warningsOf(const QByteArray &standardError)
{
    int count = 0;
    for (const QByteArray &line : standardError.split('\n'))
        count += line.startsWith("zel.theme.dialogs: ") ? 1 : 0;
    return count;
}

} // namespace

// Each data row runs the probe with its own home, plugin path and arguments, then judges its JSON
// report together with its standard error. The libraries examined are those the probe lists, not
// those of this test.
class tst_DialogModule : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it creates the application object, so the isolation is in place
    // when Qt first reads its environment.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void moduleOnDemand_data();
    void moduleOnDemand();
};

void tst_DialogModule::moduleOnDemand_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("useNative");
    QTest::addColumn<bool>("openDialogs");
    QTest::addColumn<bool>("desktops");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("warnings");

    QTest::newRow("no dialog opened: neither module nor library loaded")
        << int(Module::Built) << true << false << false << false << 0;
    QTest::newRow("dialogs opened: the desktop's, from the module loaded once")
        << int(Module::Built) << true << true << true << true << 0;
    QTest::newRow("native dialogs switched off: Qt's own, nothing loaded")
        << int(Module::Built) << false << true << false << false << 0;
    QTest::newRow("module missing: Qt's own, one warning")
        << int(Module::Missing) << true << true << false << false << 1;
    QTest::newRow("module not a shared object: Qt's own, one warning")
        << int(Module::NotALibrary) << true << true << false << false << 1;
    QTest::newRow("module without its entry point: Qt's own, one warning")
        << int(Module::WithoutFactory) << true << true << false << false << 1;
    // Counterpart of the missing-module row above: with no dialog there is no attempt to load,
    // hence nothing to warn about.
    QTest::newRow("module missing, no dialog opened: no warning")
        << int(Module::Missing) << true << false << false << false << 0;
}

void tst_DialogModule::moduleOnDemand()
{
    QFETCH(int, module);
    QFETCH(bool, useNative);
    QFETCH(bool, openDialogs);
    QFETCH(bool, desktops);
    QFETCH(bool, loaded);
    QFETCH(int, warnings);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QLatin1String("/.config")));
    // The backslash is how QSettings writes a subgroup in an INI file, so the key reads as
    // Qt/fileDialog/useNative. Rows with native dialogs on write no file and so test the default.
    if (!useNative)
        QVERIFY(writeBytes(home + QLatin1String("/.config/Trolltech.conf"), "[Qt]\nfileDialog\\useNative=false\n"));

    QString plugins = QStringLiteral(ZEL_PLUGIN_PATH);
    if (Module(module) != Module::Built) {
        plugins = scratch.filePath(QStringLiteral("plugins"));
        QVERIFY(preparePlugins(plugins, Module(module)));
    }
    const QString moduleFile = plugins + QLatin1String("/platformthemes/") + moduleBesidePlugin();

    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    QStringList arguments{QStringLiteral("--events"), QStringLiteral("--libraries")};
    if (openDialogs)
        arguments.append(QStringLiteral("--file-dialogs"));
    const QJsonObject probe = ProbeRunner::run(home, env, arguments);
    QVERIFY2(!probe.isEmpty(), qPrintable(ProbeRunner::failure()));
    QVERIFY(probe.value(QStringLiteral("loaded")).toBool());

    if (openDialogs) {
        const QJsonArray dialogs = probe.value(QStringLiteral("fileDialogs")).toArray();
        // Settled before the loop, which would pass on an empty array without checking anything.
        QCOMPARE(dialogs.size(), 2);
        for (const QJsonValue &dialog : dialogs) {
            QCOMPARE(dialog[QLatin1String("desktops")].toBool(), desktops);
            // Qt's own dialog has its widgets; behind the desktop's, the
            // QFileDialog stays empty.
            QCOMPARE(dialog[QLatin1String("qtWidgets")].toBool(), !desktops);
        }
    }

    bool moduleMapped = false;
    bool libraryMapped = false;
    const QString moduleCanonical = QFileInfo(moduleFile).canonicalFilePath();
    const QJsonArray libraries = probe.value(QStringLiteral("libraries")).toArray();
    QVERIFY(!libraries.isEmpty());
    for (const QJsonValue &value : libraries) {
        const QFileInfo library(value.toString());
        // A file that does not exist has an empty canonical path. Without the check for that, the
        // missing module would equal a listed name that has no file behind it.
        moduleMapped = moduleMapped || (!moduleCanonical.isEmpty() && library.canonicalFilePath() == moduleCanonical);
        libraryMapped = libraryMapped || library.fileName().startsWith(QLatin1String("libzelfiledialog"));
    }
    QCOMPARE(moduleMapped, loaded);
    QCOMPARE(libraryMapped, loaded);

    const QByteArray standardError = ProbeRunner::standardError();
    QVERIFY2(warningsOf(standardError) == warnings, standardError.constData());
    if (warnings)
        QVERIFY2(standardError.contains(QFile::encodeName(moduleFile)), standardError.constData());
}

// The test process needs no window system of its own; the dialogs are opened in the probe.
QTEST_GUILESS_MAIN(tst_DialogModule)
#include "tst_dialogmodule.moc"
