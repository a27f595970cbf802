// The gallery started the way `./scripts/run.sh` starts it without a display:
// under the theme, on Xvfb, saving a screenshot. The picture must show the
// theme's palette in all three colour groups and fit the screen it is made for.

#include "testenvironment.h"

#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A colour per group that nothing in the gallery draws but the palette table.
const struct {
    QPalette::ColorGroup group;
    const char *key;
    QRgb linkVisited;
} markers[] = {
    {QPalette::Active, "Palette/active", qRgb(0xa0, 0x10, 0x60)},
    {QPalette::Inactive, "Palette/inactive", qRgb(0x10, 0xa0, 0x60)},
    {QPalette::Disabled, "Palette/disabled", qRgb(0x60, 0x10, 0xa0)},
};

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run runGallery(const QString &screenshot)
{
    QProcess gallery;
    gallery.start(QStringLiteral(ZEL_GALLERY_PATH), {QStringLiteral("--screenshot"), screenshot});
    Run run;
    if (!gallery.waitForFinished(60000)) {
        gallery.kill();
        gallery.waitForFinished();
        return run;
    }
    if (gallery.exitStatus() == QProcess::NormalExit)
        run.exitCode = gallery.exitCode();
    run.output = gallery.readAllStandardOutput();
    run.errors = gallery.readAllStandardError();
    return run;
}

} // namespace

class tst_Gallery : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void screenshot();
    void unwritableScreenshot();

private:
    QTemporaryDir scratch;
};

void tst_Gallery::initTestCase()
{
    QVERIFY(scratch.isValid());
    // The theme's own palette with one role changed per group, in the order of
    // the colour roles, as the desktop writes it.
    const QPalette base(QColor(0xdd, 0xdf, 0xe4));
    QSettings settings(TestEnvironment::home() + QLatin1Char('/') + TestEnvironment::toolkitSettingsPath(),
                       QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Qt"));
    for (const auto &marker : markers) {
        QStringList colors;
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QColor color = role == QPalette::LinkVisited ? QColor(marker.linkVisited)
                                                               : base.color(marker.group, QPalette::ColorRole(role));
            colors.append(color.name(QColor::HexArgb));
        }
        settings.setValue(QLatin1String(marker.key), colors);
    }
    settings.endGroup();
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void tst_Gallery::screenshot()
{
    const QString path = scratch.filePath(QStringLiteral("gallery.png"));
    const Run run = runGallery(path);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // run.sh relies on this line to tell where the picture is.
    const QByteArray screenshotLine = "Screenshot: " + QFile::encodeName(path);
    QVERIFY2(run.output.contains(screenshotLine), run.output.constData());

    QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    image = image.convertToFormat(QImage::Format_RGB32);

    // Xvfb's screen is 1280×1024; the window keeps room for a frame and a title
    // bar, and would only reach that bound if its contents needed scrolling.
    QVERIFY2(image.width() >= 800 && image.width() < 1272, qPrintable(QString::number(image.width())));
    QVERIFY2(image.height() >= 600 && image.height() < 984, qPrintable(QString::number(image.height())));

    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    // Text, icons and widgets, not a blank or half-drawn window.
    QVERIFY2(counts.size() > 200, qPrintable(QString::number(counts.size())));
    for (const auto &marker : markers) {
        // A swatch is a patch of some 60 × 15 pixels under its colour name.
        const int pixels = counts.value(marker.linkVisited);
        QVERIFY2(pixels > 400, qPrintable(QStringLiteral("%1: %2 pixels of %3")
                                              .arg(QLatin1String(marker.key))
                                              .arg(pixels)
                                              .arg(QColor(marker.linkVisited).name())));
    }
}

void tst_Gallery::unwritableScreenshot()
{
    const QString path = scratch.filePath(QStringLiteral("missing/gallery.png"));
    const Run run = runGallery(path);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.errors.contains("Could not save"));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_Gallery)
#include "tst_gallery.moc"
