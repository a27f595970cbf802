// The icons an application draws under the theme, compared with those it drew
// when Qt was told the configured icon theme's name even where that theme is
// installed nowhere. Run twice: with the configured theme missing, and with it
// installed (ZEL_TEST_ICONS=installed).

#include "loadedtheme.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtGui/private/qiconloader_p.h>
#include <QtTest>

namespace {

const QString configuredTheme = QStringLiteral("zeltest-configured");
const QString applicationFallback = QStringLiteral("zeltest-fallback");

bool configuredInstalled()
{
    return qgetenv("ZEL_TEST_ICONS") == "installed";
}

QString root()
{
    return TestEnvironment::home();
}

// One colour per file, so that a pixel tells which theme an icon came from.
struct IconFile
{
    const char *theme;
    const char *name;
    int size;
    QRgb color;
};

const IconFile iconFiles[] = {
    {"hicolor", "zeltest-shared", 16, 0xff00a000},
    {"hicolor", "zeltest-shared", 32, 0xff00c000},
    {"hicolor", "zeltest-hicolor", 16, 0xff0000c0},
    {"zeltest-fallback", "zeltest-shared", 16, 0xffc00000},
    {"zeltest-fallback", "zeltest-fallback-only", 32, 0xffc0c000},
    {"zeltest-configured", "zeltest-shared", 32, 0xffc000c0},
    {"zeltest-configured", "zeltest-configured-only", 16, 0xff00c0c0},
};
const QRgb pixmapColor = 0xff808080;

bool writeImage(const QString &path, int size, QRgb color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(path, "PNG");
}

bool writeTheme(const QString &theme, const QByteArray &inherits)
{
    const QByteArray index = "[Icon Theme]\nName=" + theme.toUtf8() + "\n" + inherits
        + "Directories=16x16/apps,32x32/apps\n\n"
          "[16x16/apps]\nSize=16\nType=Fixed\n\n"
          "[32x32/apps]\nSize=32\nType=Fixed\n";
    return TestEnvironment::writeFile(QLatin1String("data/icons/") + theme + QLatin1String("/index.theme"), index);
}

// The themes under a data folder of our own (no system theme takes part), the
// application's fallback pixmap folder, and the configured theme where the run wants it.
bool writeFixtures()
{
    bool ok = writeTheme(QStringLiteral("hicolor"), QByteArray())
        && writeTheme(applicationFallback, "Inherits=hicolor\n");
    if (configuredInstalled())
        ok = ok && writeTheme(configuredTheme, "Inherits=hicolor\n");
    for (const IconFile &file : iconFiles) {
        const QString theme = QLatin1String(file.theme);
        if (theme == configuredTheme && !configuredInstalled())
            continue;
        ok = ok && writeImage(QStringLiteral("%1/data/icons/%2/%3x%3/apps/%4.png")
                                  .arg(root(), theme).arg(file.size).arg(QLatin1String(file.name)),
                              file.size, file.color);
    }
    ok = ok && writeImage(root() + QLatin1String("/app/pics/zeltest-pixmap.png"), 64, pixmapColor);
    return ok && QDir().mkpath(root() + QLatin1String("/.local/share/icons"));
}

// Qt keeps the themes it has read, with the fallback of that time in place of
// a missing one, until the search paths are set; each drawing starts afresh,
// as an application does.
void forgetThemes()
{
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
}

struct Drawn
{
    bool isNull;
    bool hasThemeIcon;
    QList<QSize> availableSizes;
    QList<QImage> images;
};

const int drawnSizes[] = {16, 22, 32, 48};

Drawn draw(const QString &name)
{
    forgetThemes();
    const QIcon icon = QIcon::fromTheme(name);
    Drawn drawn{icon.isNull(), QIcon::hasThemeIcon(name), icon.availableSizes(), {}};
    for (const int size : drawnSizes) {
        drawn.images.append(icon.pixmap(QSize(size, size)).toImage());
        drawn.images.append(icon.pixmap(QSize(size, size), QIcon::Disabled).toImage());
    }
    return drawn;
}

// What the application drew when Qt was told the configured name: the same
// search that a system theme of that name makes, through the application's
// own choice of theme.
Drawn drawAsBefore(const QString &name)
{
    QIcon::setThemeName(configuredTheme);
    const Drawn drawn = draw(name);
    QIcon::setThemeName(QString());
    return drawn;
}

} // namespace

class tst_IconSearch : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root() + QLatin1String("/data")));
        qputenv("ZEL_ICON_THEME", configuredTheme.toUtf8());
        fixturesWritten = writeFixtures();
    }

    tst_IconSearch()
    {
        // The application's pixmap folder under /usr/share, reached in our tree.
        QCoreApplication::setApplicationName(QLatin1String("../..") + root() + QLatin1String("/app"));
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void answer();
    void drawsTheSameIcons_data();
    void drawsTheSameIcons();

private:
    static bool fixturesWritten;
    ZelPlatformTheme *theme = nullptr;
};

bool tst_IconSearch::fixturesWritten = false;

void tst_IconSearch::initTestCase()
{
    QVERIFY(fixturesWritten);
    theme = loadedTheme();
    QVERIFY(theme);
}

void tst_IconSearch::init()
{
    // As the application started: no theme or fallback of its own.
    QIcon::setThemeName(QString());
    QIcon::setFallbackThemeName(QString());
    QIconLoader::instance()->updateSystemTheme();
    forgetThemes();
}

void tst_IconSearch::answer()
{
    const QString expected = configuredInstalled() ? configuredTheme : QStringLiteral("hicolor");
    QCOMPARE(theme->iconThemeName, configuredTheme);
    QCOMPARE(theme->themeHint(QPlatformTheme::SystemIconThemeName).toString(), expected);
    QCOMPARE(QIcon::themeName(), expected);
    QCOMPARE(QIcon::fallbackThemeName(), QStringLiteral("hicolor"));

    // An application's own fallback is what Qt would search in place of a
    // missing theme, so it is the one named.
    QIcon::setFallbackThemeName(applicationFallback);
    QIconLoader::instance()->updateSystemTheme();
    QCOMPARE(QIcon::themeName(), configuredInstalled() ? configuredTheme : applicationFallback);
}

void tst_IconSearch::drawsTheSameIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withApplicationFallback");
    // The centre pixel of the 16-pixel pixmap, 0 for none.
    QTest::addColumn<QRgb>("color");

    const bool installed = configuredInstalled();
    const struct {
        const char *name;
        QRgb plain;
        QRgb withFallback;
    } rows[] = {
        {"zeltest-shared", installed ? 0xffc000c0 : 0xff00a000, installed ? 0xffc000c0 : 0xffc00000},
        {"zeltest-hicolor", 0xff0000c0, 0xff0000c0},
        {"zeltest-fallback-only", 0, 0xffc0c000},
        {"zeltest-configured-only", installed ? 0xff00c0c0 : 0, installed ? 0xff00c0c0 : 0},
        {"zeltest-pixmap", pixmapColor, pixmapColor},
        {"zeltest-missing", 0, 0},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s", row.name) << QString::fromLatin1(row.name) << false << row.plain;
        QTest::addRow("%s, application fallback", row.name) << QString::fromLatin1(row.name) << true << row.withFallback;
    }
}

void tst_IconSearch::drawsTheSameIcons()
{
    QFETCH(QString, name);
    QFETCH(bool, withApplicationFallback);
    QFETCH(QRgb, color);
    if (withApplicationFallback) {
        QIcon::setFallbackThemeName(applicationFallback);
        QIconLoader::instance()->updateSystemTheme();
    }

    const Drawn now = draw(name);
    const Drawn before = drawAsBefore(name);
    QCOMPARE(now.isNull, before.isNull);
    QCOMPARE(now.hasThemeIcon, before.hasThemeIcon);
    QCOMPARE(now.availableSizes, before.availableSizes);
    QCOMPARE(now.images.size(), before.images.size());
    for (int i = 0; i < now.images.size(); ++i)
        QVERIFY2(now.images.at(i) == before.images.at(i), qPrintable(QStringLiteral("image %1").arg(i)));

    // Not two empty answers alike: the icon came from where the search order says.
    const QImage &first = now.images.constFirst();
    if (color == 0) {
        QVERIFY(first.isNull());
    } else {
        QVERIFY(!first.isNull());
        QCOMPARE(first.pixel(first.width() / 2, first.height() / 2), color);
    }
}

QTEST_MAIN(tst_IconSearch)
#include "tst_iconsearch.moc"
