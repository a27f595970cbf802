// zel-theme-report: loads the zel platform theme as every application does
// and prints what it read, from where, what it refused and what Qt was told.

#include "reportcollector.h"
#include "reporttext.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QtGui/private/qguiapplication_p.h>

#include <cstdio>
#include <cstring>

namespace {

// The theme Qt made for this program, or null when it is not ours. The
// program sees the theme's class through its header only: the record is read
// through the class layout, which is the same build's.
const ZelPlatformTheme *loadedTheme()
{
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    auto *object = dynamic_cast<QObject *>(theme);
    if (!object || std::strcmp(object->metaObject()->className(), "ZelPlatformTheme") != 0)
        return nullptr;
    return static_cast<ZelPlatformTheme *>(theme);
}

bool hasArgument(int argc, char *argv[], const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen before the application object exists: offscreen
    // unless the report is to look at the X server too.
    const bool x11 = hasArgument(argc, argv, "--x11");
    qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "zel");

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(ZEL_REPORT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEL_REPORT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loads the zel platform theme as any Qt application does and prints where each setting came "
                       "from, what was refused and why, and what Qt was answered."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the report as JSON."));
    const QCommandLineOption onX11(QStringLiteral("x11"),
                                   QStringLiteral("Run on the X display ($DISPLAY) to report the tray and the "
                                                  "settings-change property as well."));
    parser.addOption(json);
    parser.addOption(onX11);
    parser.process(app);

    // The theme's deferred set-up runs on the first turn of the event loop.
    QCoreApplication::processEvents();

    const ZelPlatformTheme *theme = loadedTheme();
    const QJsonObject report = ReportCollector::collect(theme);
    const QByteArray output = parser.isSet(json) ? QJsonDocument(report).toJson(QJsonDocument::Indented)
                                                 : ReportText::render(report).toUtf8();
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    return theme ? 0 : 1;
}
