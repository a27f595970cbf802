// Once with the real viewer. A help collection built with qhelpgenerator from
// examples/help is put at its fixed path, in a private mount namespace (as
// root), and "help" URLs opened by this application, which runs under the
// theme on xcb, must bring their pages up in Qt Assistant. Each page has a
// background colour of its own, looked for in a grab of the whole screen.
// With ZEL_HELP_SCREENSHOTS naming a directory, the grabs are kept there.

#include "loadedtheme.h"
#include "privatedocs.h"
#include "testenvironment.h"
#include "testqt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLibraryInfo>
#include <QScreen>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

#ifndef ZEL_HELP_SOURCES
#error "ZEL_HELP_SOURCES must name the example help's sources"
#endif

namespace {

const QRgb galleryColour = qRgb(0x1f, 0x7a, 0x4d);
const QRgb themeColour = qRgb(0x7a, 0x1f, 0x4d);

// How much of the screen shows a colour: a page fills a good part of it.
int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) == (colour & 0xffffff);
    }
    return count;
}

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

bool shows(QRgb wanted, QRgb unwanted, const char *name)
{
    const QImage image = screen();
    const bool ok = pixelsOf(image, wanted) > 50000 && pixelsOf(image, unwanted) == 0;
    const QString keep = qEnvironmentVariable("ZEL_HELP_SCREENSHOTS");
    if (ok && !keep.isEmpty())
        image.save(keep + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png"));
    return ok;
}

// The viewers this process started: its children named "assistant".
QList<pid_t> viewers()
{
    QList<pid_t> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(assistant)") && fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toInt() == getpid())
            result << pid;
    }
    return result;
}

} // namespace

class tst_HelpAssistant : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void showsPage();
    void steersRunningViewer();
    void requestCannotInjectCommands();
};

void tst_HelpAssistant::initTestCase()
{
    if (!PrivateDocumentation::isActive())
        QSKIP(qPrintable(QLatin1String("the collection's fixed path cannot be used privately: ")
                         + PrivateDocumentation::failure()));
    QVERIFY(loadedTheme());
    const QString binaries = TestQt::libraryPath(QLibraryInfo::BinariesPath);
    QVERIFY2(QFileInfo(binaries + QLatin1String("/assistant")).isExecutable(),
             "Qt Assistant is missing (scripts/install-deps.sh installs qt5-assistant and assistant-qt6)");

    // Sources and collection in one place: the collection names its
    // compressed help by a path relative to itself.
    const QString target = PrivateDocumentation::collectionRoot() + QLatin1String("/en");
    const QString sources = QStringLiteral(ZEL_HELP_SOURCES);
    const QStringList files{QStringLiteral("zelhelp.qhp"), QStringLiteral("zelhelp.qhcp"),
                            QStringLiteral("zel-gallery/zel-gallery.html"), QStringLiteral("zel-theme/zel-theme.html")};
    for (const QString &file : files) {
        QVERIFY(QDir().mkpath(QFileInfo(target + QLatin1Char('/') + file).path()));
        QVERIFY2(QFile::copy(sources + QLatin1Char('/') + file, target + QLatin1Char('/') + file), qPrintable(file));
    }
    QProcess generator;
    generator.setWorkingDirectory(target);
    generator.start(TestQt::helpGeneratorPath(),
                    {QStringLiteral("zelhelp.qhcp"), QStringLiteral("-o"), QStringLiteral("zelhelp.qhc")});
    QVERIFY(generator.waitForFinished(60000));
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
             generator.readAllStandardError().constData());
    QVERIFY(QFile::exists(target + QLatin1String("/zelhelp.qhc")));

    QTRY_VERIFY(loadedTheme()->urlHandler);
    QVERIFY(viewers().isEmpty());
}

void tst_HelpAssistant::cleanupTestCase()
{
    const QList<pid_t> started = viewers();
    for (const pid_t pid : started)
        ::kill(pid, SIGTERM);
    QTRY_VERIFY(viewers().isEmpty());
}

// Each case brings up the pages it looks for itself, so that it holds in any
// order and alone; only the first one run starts the viewer.
void tst_HelpAssistant::showsPage()
{
    // What the gallery's Help button opens.
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-gallery"))));
    QTRY_VERIFY_WITH_TIMEOUT(shows(galleryColour, themeColour, "gallery"), 60000);
    QCOMPARE(viewers().size(), 1);
}

void tst_HelpAssistant::steersRunningViewer()
{
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-gallery"))));
    QTRY_VERIFY_WITH_TIMEOUT(shows(galleryColour, themeColour, "before-steering"), 60000);
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-theme"))));
    QTRY_VERIFY_WITH_TIMEOUT(shows(themeColour, galleryColour, "theme"), 30000);
    QCOMPARE(viewers().size(), 1);
}

void tst_HelpAssistant::requestCannotInjectCommands()
{
    // The viewer runs every ";"-separated command of a line; the anchor must
    // stay part of the page address, so the gallery shows and stays. Once as
    // the starting page and once as a remote-control command.
    const QUrl hostile(QStringLiteral("help://zel-gallery#fonts;setSource qthelp://zelhelp.en/doc/zel-theme/zel-theme.html"));
    QVERIFY(QDesktopServices::openUrl(hostile));
    QTRY_VERIFY_WITH_TIMEOUT(shows(galleryColour, themeColour, "no-injection-at-start"), 60000);
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-theme"))));
    QTRY_VERIFY_WITH_TIMEOUT(shows(themeColour, galleryColour, "before-injection"), 30000);
    QVERIFY(QDesktopServices::openUrl(hostile));
    QTRY_VERIFY_WITH_TIMEOUT(shows(galleryColour, themeColour, "no-injection"), 30000);
    QCOMPARE(viewers().size(), 1);
}

int main(int argc, char *argv[])
{
    // Before any thread exists; the viewer started later inherits it.
    PrivateDocumentation::enter();
    tst_HelpAssistant::initMain();
    QApplication app(argc, argv);
    tst_HelpAssistant test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpassistant.moc"
