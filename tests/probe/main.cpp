// Starts an application under whatever platform theme the environment asks for
// and prints, as one JSON object, the record of the theme that Qt created and
// what the application itself was given.
//   zel-probe [--gui] [--events] [--libraries]
//     --gui        a QGuiApplication instead of a QApplication
//     --events     let the event loop run once (queued set-up) before printing
//     --libraries  also list the files of all loaded shared objects

#include "loadedtheme.h"
#include "recorddump.h"
#include "testqt.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <link.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int appendObjectFile(dl_phdr_info *info, size_t, void *data)
{
    if (info->dlpi_name && info->dlpi_name[0])
        static_cast<QJsonArray *>(data)->append(QString::fromLocal8Bit(info->dlpi_name));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    bool gui = false;
    bool events = false;
    bool libraries = false;
    for (int i = 1; i < argc; ++i) {
        gui = gui || std::strcmp(argv[i], "--gui") == 0;
        events = events || std::strcmp(argv[i], "--events") == 0;
        libraries = libraries || std::strcmp(argv[i], "--libraries") == 0;
    }

    std::unique_ptr<QGuiApplication> app(gui ? new QGuiApplication(argc, argv) : new QApplication(argc, argv));

    QJsonObject out;
    // Read before anything else can make Qt settle the application font.
    out.insert(QStringLiteral("applicationFont"), QGuiApplication::font().toString());
    if (events) {
        QTimer::singleShot(0, app.get(), &QCoreApplication::quit);
        app->exec();
    }

    const ZelPlatformTheme *theme = loadedTheme();
    out.insert(QStringLiteral("loaded"), theme != nullptr);
    if (theme) {
        out.insert(QStringLiteral("record"), recordToJson(*theme));
        out.insert(QStringLiteral("hasMonitor"), theme->settingsMonitor != nullptr);
        out.insert(QStringLiteral("hasUrlHandler"), theme->urlHandler != nullptr);
    }
    out.insert(QStringLiteral("colorSchemePath"), QJsonValue::fromVariant(app->property("KDE_COLOR_SCHEME_PATH")));
    out.insert(QStringLiteral("hasColorSchemePath"), app->property("KDE_COLOR_SCHEME_PATH").isValid());
    if (TestQt::hasHighDpiPixmapsAttribute())
        out.insert(QStringLiteral("highDpiPixmaps"), TestQt::highDpiPixmapsAttribute());
    if (!gui && TestQt::hasGlobalStrut()) {
        const QSize strut = TestQt::applicationGlobalStrut();
        out.insert(QStringLiteral("applicationStrut"), QStringLiteral("%1x%2").arg(strut.width()).arg(strut.height()));
    }
    out.insert(QStringLiteral("applicationFilePath"), QCoreApplication::applicationFilePath());
    if (libraries) {
        QJsonArray files;
        dl_iterate_phdr(appendObjectFile, &files);
        out.insert(QStringLiteral("libraries"), files);
    }

    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
