// zel-theme-report, run as an integrator runs it: each row a fresh home with
// one reason why a setting does not apply as written. The report must name
// the reason in its text and in its JSON, and the theme it loads, like any
// application, must write exactly one warning for a fault of the desktop's
// configuration and none for what is no fault.

#include "testqt.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <unistd.h>

using Setup = std::function<bool(const QString &home)>;
using Variables = QMap<QString, QString>;
// Lets QtTest store the function in a data column. Variables needs no such line, because Qt
// declares a QMap of known types by itself.
Q_DECLARE_METATYPE(Setup)

namespace {

// What one run of the report left behind. runReport() fills it and the tests only read it.
struct Run
{
    // Stays -1 when the program did not start, crashed or ran out of time, so a comparison with an
    // expected 0 or 1 fails in those cases.
    int exitCode = -1;
    QByteArray output;
    QStringList warnings;
};


// Creates the missing parent directories first, since opening a file for writing does not. A short
// write counts as failure.
bool write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Returns a function and writes nothing yet, because a row is built before its home exists. The
// map is captured by value for the same reason: the row's temporary is gone when reasons() calls
// the function. An empty map writes nothing and succeeds.
Setup files(const QMap<QString, QByteArray> &contents)
{
    return [contents](const QString &home) {
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            if (!write(home + QLatin1Char('/') + it.key(), it.value()))
                return false;
        }
        return true;
    };
}

// The theme's own messages among what the report wrote to its error output.
QStringList themeMessages(const QByteArray &errors)
{
    // Relies on Qt's default message pattern, which puts the category at the start of the line.
    // Debug and information messages would be collected as well, so an empty list means that the
    // theme said nothing.
    QStringList messages;
    const QList<QByteArray> lines = errors.split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("zel.theme."))
            messages.append(QString::fromUtf8(line));
    }
    return messages;
}

// Runs the program once in a home of its own and collects its exit code, its output and the
// theme's messages.
Run runReport(const QString &program, const QString &home, const QStringList &arguments,
              const QMap<QString, QString> &variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QLatin1String("/.config"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QLatin1String("/xdg"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/.local/share"));
    // Rules inherited from the caller could turn on debug messages, which would then be counted as
    // warnings, or silence the warnings a row expects.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    // Applied last, so a test can override whatever was set or inherited above, as
    // themeNotLoaded() does with the plugin path.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess report;
    report.setProcessEnvironment(environment);
    report.start(program, arguments);
    Run run;
    if (!report.waitForFinished(60000)) {
        // The second wait lets the killed process end before the QProcess goes out of scope.
        report.kill();
        report.waitForFinished();
        return run;
    }
    // The exit code means nothing after a crash, so that case is mapped to -1.
    run.exitCode = report.exitStatus() == QProcess::NormalExit ? report.exitCode() : -1;
    run.output = report.readAllStandardOutput();
    run.warnings = themeMessages(report.readAllStandardError());
    return run;
}

// Flattens a JSON value to text so that one substring check serves every row. A list becomes
// lines, such as "tray\nchangeMonitor"; a missing value or a number becomes an empty string.
QString joined(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items.append(item.toString());
        return items.join(QLatin1Char('\n'));
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// `field` of the entry of `section` that `selector` picks: an entry of a list
// whose key, path or font name ends with it, or the section itself.
QString entryField(const QJsonObject &report, const QString &section, const QString &selector, const QString &field)
{
    const QJsonValue value = report.value(section);
    // A section that is a single object needs no selector; its rows leave it empty.
    if (!value.isArray())
        return joined(value.toObject().value(field));
    // The first match wins. Comparing the end lets a row name "/.zel/paletterc" although the
    // report gives the full path below a temporary home. Without a match the result is empty and
    // the caller's search for the reason fails.
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject entry = item.toObject();
        for (const char *name : {"key", "path", "font"}) {
            if (entry.value(QLatin1String(name)).toString().endsWith(selector))
                return joined(entry.value(field));
        }
    }
    return QString();
}

// The copy of the report that a qt.conf beside it sends to another Qt
// programs directory: every other location (QML aside) as Qt has it.
QString reportWithoutViewer(const QString &directory)
{
    // Qt looks for qt.conf in the directory of the executable, so the program itself has to be
    // copied; a file beside the original would affect the other tests.
    const QString copy = directory + QLatin1String("/zel-theme-report");
    if (!QFile::copy(QStringLiteral(ZEL_REPORT_PATH), copy))
        return QString();
    // Once a qt.conf is present, a location it does not list falls back to a default relative to
    // the prefix. That need not be where this Qt has it, so each is written out.
    const struct {
        const char *key;
        TestQt::LibraryPath location;
    } paths[] = {{"Prefix", QLibraryInfo::PrefixPath},
                 {"Documentation", QLibraryInfo::DocumentationPath},
                 {"Headers", QLibraryInfo::HeadersPath},
                 {"Libraries", QLibraryInfo::LibrariesPath},
                 {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
                 {"Plugins", QLibraryInfo::PluginsPath},
                 {"ArchData", QLibraryInfo::ArchDataPath},
                 {"Data", QLibraryInfo::DataPath},
                 {"Translations", QLibraryInfo::TranslationsPath},
                 {"Examples", QLibraryInfo::ExamplesPath},
                 {"Tests", QLibraryInfo::TestsPath},
                 {"Settings", QLibraryInfo::SettingsPath}};
    QByteArray conf = "[Paths]\n";
    for (const auto &path : paths)
        conf += QByteArray(path.key) + '=' + QFile::encodeName(TestQt::libraryPath(path.location)) + '\n';
    // The one entry that differs from the real installation. The directory is not created, so no
    // viewer can be found in it.
    conf += "Binaries=" + QFile::encodeName(directory) + "/no-such-qt-bin\n";
    return write(directory + QLatin1String("/qt.conf"), conf) ? copy : QString();
}

} // namespace

class tst_Report : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void reasons_data();
    void reasons();
    void viewerMissing();
    void onX11();
    void themeNotLoaded();
};

// A row gives a home to prepare, the place in the JSON to look at (section, selector, field), a
// part of the reason expected there and in the text, and a part of the warning. %HOME% stands for
// the temporary directory, whose path reasons() fills in.
void tst_Report::reasons_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");
    // Empty: no warning at all.
    QTest::addColumn<QString>("warning");

    const Variables none;
    QTest::newRow("no settings at all: the defaults, and nothing to warn of")
        << files({}) << none << QStringLiteral("settings") << QStringLiteral("Qt/font") << QStringLiteral("origin")
        << QStringLiteral("default") << QString();
    QTest::newRow("a directory where the toolkit settings are")
        << Setup([](const QString &home) { return QDir().mkpath(home + QLatin1String("/.config/Trolltech.conf")); })
        << none << QStringLiteral("files") << QStringLiteral("/.config/Trolltech.conf") << QStringLiteral("why")
        << QStringLiteral("refused: not a regular file")
        << QStringLiteral("Trolltech.conf is not read (not a regular file): its settings do not apply");
    QTest::newRow("a palette file larger than the reader takes")
        << Setup([](const QString &home) {
               // Resizing an empty file gives it its length without writing the contents: 5 x 1024
               // x 1024 = 5242880 bytes, above the limit of 4194304. The file is opened only after
               // the directory has been created.
               QFile file(home + QLatin1String("/.zel/paletterc"));
               return QDir().mkpath(home + QLatin1String("/.zel")) && file.open(QIODevice::WriteOnly)
                   && file.resize(5 * 1024 * 1024);
           })
        << none << QStringLiteral("files") << QStringLiteral("/.zel/paletterc") << QStringLiteral("why")
        << QStringLiteral("refused: larger than 4194304 bytes")
        << QStringLiteral("paletterc is not read (larger than 4194304 bytes)");
    QTest::newRow("a theme file nobody may read")
        << Setup([](const QString &home) {
               const QString path = home + QLatin1String("/.zel/theme/current.themerc");
               // A mode with no permissions at all keeps every user but root from reading the
               // file.
               if (::geteuid() != 0)
                   return write(path, "[Variables]\nIconSize=32\n") && QFile::setPermissions(path, QFileDevice::Permissions());
               // Root reads any file of its own whatever its mode; a write-only
               // attribute of the kernel's is a regular file that it cannot read.
               return QDir().mkpath(QFileInfo(path).absolutePath())
                   && QFile::link(QStringLiteral("/sys/bus/pci/rescan"), path);
           })
        << none << QStringLiteral("files") << QStringLiteral("/.zel/theme/current.themerc") << QStringLiteral("why")
        << QStringLiteral("refused: cannot be read") << QStringLiteral("current.themerc is not read (cannot be read");
    // The warning for a serialised value names the file without a line number, unlike those for
    // values out of bounds, so the expected part stops before the path.
    QTest::newRow("a serialised font")
        << files({{QStringLiteral(".config/Trolltech.conf"), "[Qt]\nfont=@Variant(\\0\\0\\0@\\0\\0\\0\\n)\n"}}) << none
        << QStringLiteral("settings") << QStringLiteral("Qt/font") << QStringLiteral("why")
        << QStringLiteral("a serialised value (@Variant or @DateTime) in")
        << QStringLiteral("Qt/font in ");
    QTest::newRow("a tool-bar icon size beyond the bound")
        << files({{QStringLiteral(".zel/theme/current.themerc"), "[Variables]\nIconSize=5000\n"}}) << none
        << QStringLiteral("settings") << QStringLiteral("Variables/IconSize") << QStringLiteral("why")
        << QStringLiteral("out of bounds (at most 1024): 1024 is used")
        << QStringLiteral("Variables/IconSize (%HOME%/.zel/theme/current.themerc:2) is 5000, out of bounds: 1024 is used");
    QTest::newRow("a font size beyond the bound")
        << files({{QStringLiteral(".config/Trolltech.conf"), "[Qt]\nfont=\"DejaVu Sans,5000,-1,5,50,0,0,0,0,0\"\n"}}) << none
        << QStringLiteral("settings") << QStringLiteral("Qt/font") << QStringLiteral("why")
        << QStringLiteral("out of bounds") << QStringLiteral("Qt/font (%HOME%/.config/Trolltech.conf:2) is DejaVu Sans,5000");
    // A theme, style or font that is not installed is no fault of the configuration: the report
    // explains it, but the theme must not warn, hence the empty last column.
    QTest::newRow("an icon theme installed nowhere")
        << files({{QStringLiteral(".zel/theme/current.themerc"), "[Variables]\nIconTheme=zel-test-nowhere\n"}}) << none
        << QStringLiteral("iconTheme") << QString() << QStringLiteral("why")
        << QStringLiteral("zel-test-nowhere is installed nowhere on the icon search paths") << QString();
    QTest::newRow("a style that is not installed")
        << files({{QStringLiteral(".config/Trolltech.conf"), "[Qt]\nstyle=ZelTestNoStyle\n"}}) << none
        << QStringLiteral("style") << QString() << QStringLiteral("why")
        << QStringLiteral("the style ZelTestNoStyle is not installed") << QString();
    // The expected text stops before the name of the substitute, which depends on the fonts of the
    // machine.
    QTest::newRow("a font family that is not installed")
        << files({{QStringLiteral(".config/Trolltech.conf"), "[Qt]\nfont=\"ZelTestNoFamily,10,-1,5,50,0,0,0,0,0\"\n"}})
        << none << QStringLiteral("fonts") << QStringLiteral("system") << QStringLiteral("why")
        << QStringLiteral("ZelTestNoFamily is not installed: it is drawn as ") << QString();
    // The session's name is appended to the theme file's: with DESKTOP_SESSION=zel-test the file
    // looked for is current.themerc.zel-test. The plain file exists here to show that it is not
    // used in its place.
    QTest::newRow("a session whose theme file does not exist")
        << files({{QStringLiteral(".zel/theme/current.themerc"), "[Variables]\nIconSize=32\n"}})
        << Variables{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zel-test")}}
        << QStringLiteral("session") << QString() << QStringLiteral("why")
        << QStringLiteral("the session's theme file %HOME%/.zel/theme/current.themerc.zel-test does not exist: the "
                          "defaults apply, and %HOME%/.zel/theme/current.themerc, which exists, is not read")
        << QString();
}

// Runs the program twice on the same home, first for JSON and then for text, and holds both to the
// same reason and the same number of warnings.
void tst_Report::reasons()
{
    QFETCH(Setup, setup);
    QFETCH(Variables, variables);
    QFETCH(QString, section);
    QFETCH(QString, selector);
    QFETCH(QString, field);
    QFETCH(QString, reason);
    QFETCH(QString, warning);

    if (QTest::currentDataTag() == QByteArray("a theme file nobody may read") && ::geteuid() == 0
        && !QFileInfo(QStringLiteral("/sys/bus/pci/rescan")).isFile())
        QSKIP("root reads a file whatever its permissions, and /sys/bus/pci/rescan is not there to stand in");
    // Fresh for each row and deleted at its end, so no file of one row can affect the next.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(setup(home.path()));
    reason.replace(QLatin1String("%HOME%"), home.path());
    warning.replace(QLatin1String("%HOME%"), home.path());

    const Run json = runReport(QStringLiteral(ZEL_REPORT_PATH), home.path(), {QStringLiteral("--json")}, variables);
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(json.output, &error).object();
    // Checked before any field is read: output that is not JSON would give an empty object and a
    // misleading failure further down.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QString found = entryField(report, section, selector, field);
    QVERIFY2(found.contains(reason), qPrintable(found));

    const Run text = runReport(QStringLiteral(ZEL_REPORT_PATH), home.path(), {}, variables);
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(QString::fromUtf8(text.output).contains(reason), text.output.constData());

    // Each run is an application of its own: one warning each, or none.
    for (const Run *run : {&json, &text}) {
        if (warning.isEmpty()) {
            QVERIFY2(run->warnings.isEmpty(), qPrintable(run->warnings.join(QLatin1Char('\n'))));
        } else {
            // Exactly one: neither a repeat of the same warning nor a second one about a
            // consequence of the fault is accepted.
            QCOMPARE(run->warnings.size(), 1);
            QVERIFY2(run->warnings.constFirst().contains(warning), qPrintable(run->warnings.constFirst()));
        }
    }
}

void tst_Report::viewerMissing()
{
    // The warning itself comes with the first help request (tst_logging);
    // a start of the application asks for no help and says nothing.
    QTemporaryDir home;
    // Apart from the home, so the copied program and its qt.conf do not mix with the settings
    // under test.
    QTemporaryDir programs;
    QVERIFY(home.isValid() && programs.isValid());
    const QString program = reportWithoutViewer(programs.path());
    QVERIFY(!program.isEmpty());
    // The same directory name that reportWithoutViewer() writes to qt.conf; the two have to be
    // changed together.
    const QString viewer = programs.path() + QLatin1String("/no-such-qt-bin/assistant");

    const Run json = runReport(program, home.path(), {QStringLiteral("--json")}, {});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject help = QJsonDocument::fromJson(json.output).object().value(QLatin1String("help")).toObject();
    QCOMPARE(help.value(QLatin1String("viewer")).toString(), viewer);
    QCOMPARE(help.value(QLatin1String("viewerInstalled")).toBool(), false);
    QVERIFY(joined(help.value(QLatin1String("why"))).contains(QLatin1String("the help viewer is not installed")));
    // The missing viewer appears in the report's own output, while the theme's log stays silent.
    QVERIFY2(json.warnings.isEmpty(), qPrintable(json.warnings.join(QLatin1Char('\n'))));

    const Run text = runReport(program, home.path(), {}, {});
    QVERIFY(text.output.contains(QByteArray(viewer.toUtf8() + ", missing")));
    QVERIFY(text.output.contains("why: the help viewer is not installed"));
}

// Compares a run without --x11 with one that has it. The first must name the two parts it could
// not examine, the second must leave that list empty.
void tst_Report::onX11()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const Run plain = runReport(QStringLiteral(ZEL_REPORT_PATH), home.path(), {QStringLiteral("--json")}, {});
    const QJsonObject offscreen = QJsonDocument::fromJson(plain.output).object();
    QCOMPARE(offscreen.value(QLatin1String("plugin")).toObject().value(QLatin1String("platform")).toString(),
             QStringLiteral("offscreen"));
    QCOMPARE(joined(offscreen.value(QLatin1String("needsX11"))), QStringLiteral("tray\nchangeMonitor"));

    const Run run = runReport(QStringLiteral(ZEL_REPORT_PATH), home.path(),
                              {QStringLiteral("--json"), QStringLiteral("--x11")}, {});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = QJsonDocument::fromJson(run.output).object();
    QCOMPARE(report.value(QLatin1String("plugin")).toObject().value(QLatin1String("platform")).toString(),
             QStringLiteral("xcb"));
    QVERIFY(report.value(QLatin1String("needsX11")).toArray().isEmpty());
    const QJsonObject monitor = report.value(QLatin1String("changeMonitor")).toObject();
    // The child inherits DISPLAY from this test, so both build the property's name from the same
    // string.
    QCOMPARE(monitor.value(QLatin1String("property")).toString(),
             QLatin1String("_QT_SETTINGS_TIMESTAMP_") + QString::fromLocal8Bit(qgetenv("DISPLAY")));
    QCOMPARE(monitor.value(QLatin1String("installed")).toBool(), true);
    // No tray runs on the private server.
    QVERIFY(report.value(QLatin1String("tray")).toObject().value(QLatin1String("mode")).toString().startsWith(
        QLatin1String("D-Bus status notifier")));
    QVERIFY2(run.warnings.isEmpty(), qPrintable(run.warnings.join(QLatin1Char('\n'))));
}

// Points the plugin path at the empty home, so the theme's plugin is not found. The report must
// exit with 1 and still write JSON that says so, since that is what a caller would read.
void tst_Report::themeNotLoaded()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const Run run = runReport(QStringLiteral(ZEL_REPORT_PATH), home.path(), {QStringLiteral("--json")},
                              {{QStringLiteral("QT_PLUGIN_PATH"), home.path()}});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject plugin = QJsonDocument::fromJson(run.output).object().value(QLatin1String("plugin")).toObject();
    QCOMPARE(plugin.value(QLatin1String("loaded")).toBool(), false);
}

// The test itself needs no more than a QCoreApplication; whatever draws or talks to a display
// happens in the processes it starts.
QTEST_GUILESS_MAIN(tst_Report)
#include "tst_report.moc"
