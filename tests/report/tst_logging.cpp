// The theme's logging categories on a theme constructed directly: defaults
// that say nothing in normal operation, one warning per fault and process
// however often the settings are loaded again, and debug messages for every
// file and key once the rules ask for them.

#include "helpviewer_p.h"
#include "testenvironment.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QtTest>

#include <memory>

namespace {

// One captured message of the theme. recordMessage() appends them in the order they are logged,
// init() empties the list before each test, and recorded() picks from it by type and category.
struct Message
{
    QtMsgType type;
    QString category;
    QString text;
};

QMutex messagesMutex;
QVector<Message> messages;
// The handler that was in place before, set in initTestCase(); recordMessage() hands on to it
// whatever is not the theme's.
QtMessageHandler previousHandler = nullptr;

// Takes the theme's messages out of the normal output and passes on the rest, so warnings from Qt
// itself still reach the test log.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A message context may carry no category, and the pointer is then null.
    const QString category = QLatin1String(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("zel.theme."))) {
        const QMutexLocker locker(&messagesMutex);
        messages.append({type, category, text});
        return;
    }
    previousHandler(type, context, text);
}

// An empty category stands for all of them. The result keeps the order of logging, on which the
// comparison with a full list of warnings relies.
QStringList recorded(QtMsgType type, const QString &category = QString())
{
    const QMutexLocker locker(&messagesMutex);
    QStringList found;
    for (const Message &message : qAsConst(messages)) {
        if (message.type == type && (category.isEmpty() || message.category == category))
            found.append(message.text);
    }
    return found;
}

// A fault of each kind the loaders warn of, at once.
bool writeBrokenSettings()
{
    // A directory takes the place of the settings file, which makes it something other than a
    // regular file. The remaining files are well-formed but hold a value that is out of bounds or
    // cannot be read.
    return QDir().mkpath(TestEnvironment::home() + QLatin1String("/.config/Trolltech.conf"))
        && TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconSize=5000\n")
        && TestEnvironment::writeFile(TestEnvironment::paletteFilePath(),
                                      "[Variables]\nColorScheme=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0)\n")
        && TestEnvironment::writeFile(QStringLiteral("xdg/Trolltech.conf"), "[Qt]\nglobalStrut\\width=-4\n");
}

// The directory has to go as well: debugWhenAsked() later writes a regular file at the same path.
bool removeBrokenSettings()
{
    return QDir(TestEnvironment::home() + QLatin1String("/.config/Trolltech.conf")).removeRecursively()
        && TestEnvironment::removeFile(TestEnvironment::themeFilePath())
        && TestEnvironment::removeFile(TestEnvironment::paletteFilePath())
        && TestEnvironment::removeFile(QStringLiteral("xdg/Trolltech.conf"));
}

} // namespace

class tst_Logging : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void silentByDefault();
    void brokenSettingsWarnOncePerProcess();
    void debugWhenAsked();
    void missingViewerWarnsOnce();
};

void tst_Logging::initTestCase()
{
    previousHandler = qInstallMessageHandler(recordMessage);
}

void tst_Logging::init()
{
    const QMutexLocker locker(&messagesMutex);
    messages.clear();
}

void tst_Logging::cleanup()
{
    // Runs after a failed test too, so the debug rules of debugWhenAsked() do not reach the tests
    // after it.
    QLoggingCategory::setFilterRules(QString());
}

void tst_Logging::silentByDefault()
{
    // Settings that hold nothing wrong: the theme says nothing at all, at
    // construction, at loads and at reloads.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\ncursorFlashTime=900\n"));
    {
        // The inner scope ends the theme's life before the messages are gathered, so anything said
        // at its destruction counts as well.
        ZelPlatformTheme theme;
        theme.loadSettings();
        theme.reloadSettings();
        // Shows that the file was really read, so the silence is not that of a theme which found
        // no settings.
        QCOMPARE(theme.cursorFlashTime, 900);
    }
    QVERIFY(TestEnvironment::removeFile(TestEnvironment::toolkitSettingsPath()));
    const QStringList said = recorded(QtDebugMsg) + recorded(QtInfoMsg) + recorded(QtWarningMsg) + recorded(QtCriticalMsg);
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
}

void tst_Logging::brokenSettingsWarnOncePerProcess()
{
    QVERIFY(writeBrokenSettings());
    {
        auto theme = std::make_unique<ZelPlatformTheme>();
        // With the load each construction makes, this comes to thirteen loads: 1 + 5 x 2 for the
        // first theme and 1 + 1 for the second. Four warnings are expected from all of them, one
        // for each fault.
        for (int i = 0; i < 5; ++i) {
            theme->loadSettings();
            theme->reloadSettings();
        }
        // A theme made again in the same process, as by a second application object.
        theme = std::make_unique<ZelPlatformTheme>();
        theme->reloadSettings();
        // The configured 5000 is cut to the upper bound, not dropped in favour of the default.
        QCOMPARE(theme->toolBarIconSize, 1024);
    }
    // Removed before the texts are compared, so a mismatch there leaves no broken files to the
    // next test.
    QVERIFY(removeBrokenSettings());

    const QStringList warnings = recorded(QtWarningMsg, QStringLiteral("zel.theme.settings"));
    const QString home = TestEnvironment::home();
    const QStringList expected = {
        home + QLatin1String("/.config/Trolltech.conf is not read (not a regular file): its settings do not apply"),
        QStringLiteral("Qt/globalStrut/width (%1/xdg/Trolltech.conf:2) is -4 x 0, out of bounds: 0 x 0 is used").arg(home),
        QStringLiteral("Variables/IconSize (%1/.zel/theme/current.themerc:2) is 5000, out of bounds: 1024 is used").arg(home),
        QStringLiteral("Variables/ColorScheme in %1/.zel/paletterc holds a serialised value (@Variant or @DateTime), "
                       "which is not read: the key counts as absent from that file")
            .arg(home),
    };
    // Compares the whole list, so a repeated warning, an additional one or another order fails. In
    // the first bounds message the height is 0 because only the width is configured.
    QCOMPARE(warnings, expected);
    QVERIFY(recorded(QtDebugMsg).isEmpty());
}

void tst_Logging::debugWhenAsked()
{
    // Has to come before the theme is constructed, since the messages of that first load are
    // counted below.
    QLoggingCategory::setFilterRules(QStringLiteral("zel.theme.*.debug=true"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fusion\ncursorFlashTime=900\n"));
    {
        ZelPlatformTheme theme;
        theme.reloadSettings();
    }
    QVERIFY(TestEnvironment::removeFile(TestEnvironment::toolkitSettingsPath()));

    const QStringList debug = recorded(QtDebugMsg, QStringLiteral("zel.theme.settings"));
    const QString home = TestEnvironment::home();
    // Compares the beginning of a line only, because the line for a file that was read ends with
    // its modification time, which the test cannot know.
    const auto has = [&](const QString &start) {
        return std::any_of(debug.cbegin(), debug.cend(), [&](const QString &line) { return line.startsWith(start); });
    };
    // Each file with its state, each key with its value and where it came from.
    QVERIFY2(has(QLatin1String("read ") + home + QLatin1String("/.config/Trolltech.conf 38 bytes, modified ")),
             qPrintable(debug.join(QLatin1Char('\n'))));
    QVERIFY(has(QLatin1String("missing ") + home + QLatin1String("/xdg/Trolltech.conf")));
    QVERIFY(has(QLatin1String("missing ") + home + QLatin1String("/.zel/theme/current.themerc")));
    QVERIFY(has(QLatin1String("missing ") + home + QLatin1String("/.zel/paletterc")));
    QVERIFY(has(QStringLiteral("Qt/cursorFlashTime = 900 from %1/.config/Trolltech.conf:3").arg(home)));
    QVERIFY(has(QStringLiteral("Qt/style = Fusion from %1/.config/Trolltech.conf:2").arg(home)));
    QVERIFY(has(QStringLiteral("Qt/tablet/startDragTime = 1500 from default")));
    QVERIFY(has(QStringLiteral("Variables/IconTheme = zel-velmo-flat from default")));
    // Two loads: the construction's and the reload's.
    QCOMPARE(debug.filter(QStringLiteral("Qt/font =")).size(), 2);
    // Constructing the theme loads the settings but is no reload, so this category speaks once
    // while the font is logged twice.
    QCOMPARE(recorded(QtDebugMsg, QStringLiteral("zel.theme.reload")).size(), 1);
    QVERIFY(recorded(QtWarningMsg).isEmpty());
}

// The path lies in the private home, where nothing creates it. Comparing with a list of one entry
// checks both the text and that the second and third requests added nothing.
void tst_Logging::missingViewerWarnsOnce()
{
    QObject context;
    const QString viewer = TestEnvironment::home() + QLatin1String("/no-such-bin/assistant");
    for (int i = 0; i < 3; ++i)
        showHelpInViewer(viewer, QStringLiteral("qthelp://zelhelp.en/doc/a/a.html"), QString(), &context);
    QCOMPARE(recorded(QtWarningMsg, QStringLiteral("zel.theme.help")),
             QStringList{QStringLiteral("help cannot be shown: the help viewer %1 is not installed").arg(viewer)});
}

QTEST_MAIN(tst_Logging)
#include "tst_logging.moc"
