// What the theme that Qt loads for an application reads from the toolkit
// settings, the desktop's theme files and the environment. Every row starts
// the probe application in a home of its own, so each row is a fresh start.

#include "proberunner.h"
#include "recorddump.h"
#include "testenvironment.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <qpa/qplatformtheme.h>

#include <unistd.h>

using Files = QMap<QString, QByteArray>;
using Expectations = QVariantMap;
Q_DECLARE_METATYPE(Files)

namespace {

// Below the home of each row, which the probe takes as its own.
const QString userSettings = TestEnvironment::toolkitSettingsPath();
const QString systemSettings = QStringLiteral("xdg/Trolltech.conf");
const QString themeFile = TestEnvironment::themeFilePath();
const QString paletteFile = TestEnvironment::paletteFilePath();

QString fontString(const QString &description)
{
    QFont font{QString()};
    font.fromString(description);
    return font.toString();
}

QString smallFontString(const QString &description)
{
    QFont font{QString()};
    font.fromString(description);
    if (font.pointSize() > 8)
        font.setPointSize(8);
    return font.toString();
}

QJsonObject fallbackPalette()
{
    return paletteToJson(QPalette(QColor(0xdd, 0xdf, 0xe4)));
}

// The record a load with no sources at all must give.
Expectations fallbacks()
{
    const QString verdana = QFont(QStringLiteral("Verdana"), 10).toString();
    QFont small(QStringLiteral("Verdana"), 10);
    small.setPointSize(8);
    return {
        {QStringLiteral("record/palette"), fallbackPalette()},
        {QStringLiteral("record/systemFont"), verdana},
        {QStringLiteral("record/smallFont"), small.toString()},
        {QStringLiteral("record/fixedFont"), QFont(QStringLiteral("Monospace"), 10).toString()},
        {QStringLiteral("record/styleName"), QStringLiteral("ZelPlastique")},
        {QStringLiteral("record/globalStrutWidth"), 0},
        {QStringLiteral("record/globalStrutHeight"), 0},
        {QStringLiteral("record/doubleClickInterval"),
         QPlatformTheme::defaultThemeHint(QPlatformTheme::MouseDoubleClickInterval).toInt()},
        {QStringLiteral("record/cursorFlashTime"), QPlatformTheme::defaultThemeHint(QPlatformTheme::CursorFlashTime).toInt()},
        {QStringLiteral("record/wheelScrollLines"), QPlatformTheme::defaultThemeHint(QPlatformTheme::WheelScrollLines).toInt()},
        {QStringLiteral("record/uiEffects"), 0},
        {QStringLiteral("record/iconThemeName"), QStringLiteral("zel-velmo-flat")},
        {QStringLiteral("record/toolBarIconSize"), 22},
        {QStringLiteral("record/tabletStartDragTime"), 1500},
        {QStringLiteral("record/tabletStartDragDistance"), 24},
        {QStringLiteral("record/tabletMouseDoubleClickDistance"), 32},
        {QStringLiteral("record/useNativeFileDialog"), true},
        {QStringLiteral("applicationFont"), verdana},
        {QStringLiteral("applicationStrut"), QStringLiteral("0x0")},
        {QStringLiteral("hasColorSchemePath"), true},
        {QStringLiteral("colorSchemePath"), QString()},
        {QStringLiteral("highDpiPixmaps"), false},
    };
}

Expectations with(Expectations base, const Expectations &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonValue lookup(const QJsonObject &root, const QString &path)
{
    QJsonValue value = root;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts)
        value = value.toObject().value(part);
    return value;
}

QStringList colorList(int count, const char *pattern)
{
    QStringList colors;
    for (int i = 0; i < count; ++i)
        colors.append(QString::asprintf(pattern, i % 256));
    return colors;
}

QByteArray paletteLine(const char *key, const QStringList &colors)
{
    return QByteArray(key) + '=' + colors.join(QLatin1String(", ")).toLatin1() + '\n';
}

QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void load_data();
    void load();
    void sessionFileWithSeparatorIsNotFollowed();
    void directoriesWhereFilesBelong();
    void unreadableFiles();
};

void tst_Settings::load_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QVariantMap>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Expectations>("expected");

    const Expectations base = fallbacks();
    const QVariantMap noEnv;
    const QStringList noArgs;

    QTest::newRow("no files at all") << Files() << noEnv << noArgs << base;
    QTest::newRow("gui application") << Files() << noEnv << QStringList{QStringLiteral("--gui")}
                                     << [&] { Expectations e = base; e.remove(QStringLiteral("applicationStrut")); return e; }();

    {
        QPalette palette(QColor(0xdd, 0xdf, 0xe4));
        palette.setBrush(QPalette::Active, QPalette::WindowText, QColor(0x11, 0x22, 0x33));
        palette.setBrush(QPalette::Active, QPalette::Button, QColor(Qt::red));
        palette.setBrush(QPalette::Active, QPalette::Light, QColor(0xaa, 0xbb, 0xcc));
        palette.setBrush(QPalette::Inactive, QPalette::WindowText, QColor());
        palette.setBrush(QPalette::Inactive, QPalette::Button, QColor(0x01, 0x02, 0x03));
        QTest::newRow("palette lists set their roles in order")
            << Files{{userSettings, "[Qt]\nPalette\\active=#112233, red, #aabbcc\n"
                                    "Palette\\inactive=notacolor, #010203\n"}}
            << noEnv << noArgs << with(base, {{QStringLiteral("record/palette"), paletteToJson(palette)}});
    }
    {
        const QStringList colors = colorList(25, "#%02x0000");
        QPalette palette(QColor(0xdd, 0xdf, 0xe4));
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setBrush(QPalette::Disabled, QPalette::ColorRole(role), QColor(colors.at(role)));
        QTest::newRow("palette list longer than the roles")
            << Files{{userSettings, "[Qt]\n" + paletteLine("Palette\\disabled", colors)}}
            << noEnv << noArgs << with(base, {{QStringLiteral("record/palette"), paletteToJson(palette)}});

        const QStringList huge = colorList(100000, "#0000%02x");
        QPalette hugePalette(QColor(0xdd, 0xdf, 0xe4));
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            hugePalette.setBrush(QPalette::Active, QPalette::ColorRole(role), QColor(huge.at(role)));
        QTest::newRow("palette list of 100000 entries")
            << Files{{userSettings, "[Qt]\n" + paletteLine("Palette\\active", huge)}}
            << noEnv << noArgs << with(base, {{QStringLiteral("record/palette"), paletteToJson(hugePalette)}});
    }

    const QString large = QStringLiteral("DejaVu Sans,14,-1,5,75,1,0,0,0,0");
    const QString tiny = QStringLiteral("DejaVu Sans,6,-1,5,50,0,0,0,0,0");
    const QString pixels = QStringLiteral("DejaVu Sans,-1,20,5,50,0,0,0,0,0");
    QTest::newRow("font with a large size")
        << Files{{userSettings, "[Qt]\nfont=\"" + large.toLatin1() + "\"\nfixedFont=\"" + tiny.toLatin1() + "\"\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(large)},
                       {QStringLiteral("record/smallFont"), smallFontString(large)},
                       {QStringLiteral("record/fixedFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(large)}});
    QTest::newRow("font with a small size")
        << Files{{userSettings, "[Qt]\nfont=\"" + tiny.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(tiny)},
                       {QStringLiteral("record/smallFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(tiny)}});
    QTest::newRow("font sized in pixels")
        << Files{{userSettings, "[Qt]\nfont=\"" + pixels.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(pixels)},
                       {QStringLiteral("record/smallFont"), fontString(pixels)},
                       {QStringLiteral("applicationFont"), fontString(pixels)}});
    QTest::newRow("unquoted font reads as a list")
        << Files{{userSettings, "[Qt]\nfont=" + large.toLatin1() + "\n"}} << noEnv << noArgs << base;

    QTest::newRow("empty style")
        << Files{{userSettings, "[Qt]\nstyle=\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QString()}});

    QTest::newRow("strut")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=10\nglobalStrut\\height=12\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/globalStrutWidth"), 10}, {QStringLiteral("record/globalStrutHeight"), 12},
                       {QStringLiteral("applicationStrut"), QStringLiteral("10x12")}});
    QTest::newRow("strut with negative height")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=10\nglobalStrut\\height=-5\n"}} << noEnv << noArgs << base;
    QTest::newRow("strut with negative width")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=-1\nglobalStrut\\height=20\n"}} << noEnv << noArgs << base;

    QTest::newRow("timings")
        << Files{{userSettings, "[Qt]\ndoubleClickInterval=250\ncursorFlashTime=0\nwheelScrollLines=7\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/doubleClickInterval"), 250}, {QStringLiteral("record/cursorFlashTime"), 0},
                       {QStringLiteral("record/wheelScrollLines"), 7}});
    QTest::newRow("timings that are no numbers, negative or too large")
        << Files{{userSettings, "[Qt]\ndoubleClickInterval=fast\ncursorFlashTime=-300\nwheelScrollLines=99999999999\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/doubleClickInterval"), 0}, {QStringLiteral("record/cursorFlashTime"), -300},
                       {QStringLiteral("record/wheelScrollLines"), QVariant(QStringLiteral("99999999999")).toInt()}});

    QTest::newRow("effects match whole words case-sensitively")
        << Files{{userSettings, "[Qt]\nGUIEffects=general, fadetooltip, Fademenu, hover, animatecombo2\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("record/uiEffects"), 0x21}});
    QTest::newRow("every effect")
        << Files{{userSettings, "[Qt]\nGUIEffects=animatetoolbox, fadetooltip, animatetooltip, animatecombo, "
                                "fademenu, animatemenu, general\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("record/uiEffects"), 0x7f}});
    QTest::newRow("one effect as a plain string")
        << Files{{userSettings, "[Qt]\nGUIEffects=animatemenu\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/uiEffects"), 0x02}});

    QTest::newRow("tablet and file dialog groups")
        << Files{{userSettings, "[Qt]\n[Qt/tablet]\nstartDragTime=900\nstartDragDistance=40\nmouseDoubleClickDistance=50\n"
                                "[Qt/fileDialog]\nuseNative=false\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/tabletStartDragTime"), 900},
                       {QStringLiteral("record/tabletStartDragDistance"), 40},
                       {QStringLiteral("record/tabletMouseDoubleClickDistance"), 50},
                       {QStringLiteral("record/useNativeFileDialog"), false}});
    QTest::newRow("tablet keys outside their group are not read")
        << Files{{userSettings, "[Qt]\nstartDragTime=900\nuseNative=false\n"}} << noEnv << noArgs << base;

    const QByteArray probe = ProbeRunner::probePath().toLocal8Bit();
    QTest::newRow("high-dpi pixmaps for this program")
        << Files{{userSettings, "[Qt]\nuseHighDpiPixmapsFor=/usr/bin/other, " + probe + "\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("highDpiPixmaps"), true}});
    QTest::newRow("high-dpi pixmaps for this program in other case")
        << Files{{userSettings, "[Qt]\nuseHighDpiPixmapsFor=" + probe.toUpper() + "\n"}} << noEnv << noArgs << base;

    QTest::newRow("system-wide settings fill what the user's file lacks")
        << Files{{userSettings, "[Qt]\nstyle=Windows\n"},
                 {systemSettings, "[Qt]\nstyle=Fusion\nwheelScrollLines=5\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Windows")},
                       {QStringLiteral("record/wheelScrollLines"), 5}});

    const Files themeFiles{{themeFile, "[Variables]\nIconTheme=\"  plain-icons \"\nIconSize=32\n"},
                           {themeFile + QLatin1String(".zel-mobile"), "[Variables]\nIconTheme=mobile-icons\nIconSize=48\n"}};
    const Expectations plain = with(base, {{QStringLiteral("record/iconThemeName"), QStringLiteral("plain-icons")},
                                           {QStringLiteral("record/toolBarIconSize"), 32}});
    const Expectations mobile = with(base, {{QStringLiteral("record/iconThemeName"), QStringLiteral("mobile-icons")},
                                            {QStringLiteral("record/toolBarIconSize"), 48}});
    QTest::newRow("theme file, name trimmed") << themeFiles << noEnv << noArgs << plain;
    QTest::newRow("session suffix in capitals")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("ZEL-Mobile")}} << noArgs << mobile;
    QTest::newRow("session without the hyphen")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zelmobile")}} << noArgs << plain;
    QTest::newRow("session whose file is missing")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zel-desktop")}} << noArgs << base;
    QTest::newRow("icon theme from the environment, untrimmed")
        << themeFiles << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QStringLiteral(" env-icons ")}} << noArgs
        << with(plain, {{QStringLiteral("record/iconThemeName"), QStringLiteral(" env-icons ")}});
    QTest::newRow("empty icon theme variable")
        << themeFiles << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QString()}} << noArgs << plain;
    QTest::newRow("icon size that is no number")
        << Files{{themeFile, "[Variables]\nIconSize=large\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/toolBarIconSize"), 0}});

    QTest::newRow("colour scheme published as read")
        << Files{{paletteFile, "[Variables]\nColorScheme=\" ~/schemes/Dark.colors \"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("colorSchemePath"), QStringLiteral(" ~/schemes/Dark.colors ")}});
    QTest::newRow("palette file colours do not reach the palette")
        << Files{{paletteFile, "[Variables]\nColorScheme=x\nPalette\\active=#ff0000\n[Qt]\nPalette\\active=#ff0000\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("colorSchemePath"), QStringLiteral("x")}});

    QTest::newRow("settings of random bytes")
        << Files{{userSettings, randomBytes(1, 65536)}, {themeFile, randomBytes(2, 4096)},
                 {paletteFile, randomBytes(3, 4096)}}
        << noEnv << noArgs << base;
    QTest::newRow("truncated settings")
        << Files{{userSettings, "[Qt]\nstyle=Fusion\nfont=\"DejaVu Sans,1"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Fusion")},
                       {QStringLiteral("record/systemFont"), fontString(QStringLiteral("DejaVu Sans,1"))},
                       {QStringLiteral("record/smallFont"), smallFontString(QStringLiteral("DejaVu Sans,1"))},
                       {QStringLiteral("applicationFont"), fontString(QStringLiteral("DejaVu Sans,1"))}});
    const QString megabyteFont = QString(1 << 20, QLatin1Char('A'));
    QTest::newRow("font description of a megabyte")
        << Files{{userSettings, "[Qt]\nfont=\"" + megabyteFont.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(megabyteFont)},
                       {QStringLiteral("record/smallFont"), smallFontString(megabyteFont)},
                       {QStringLiteral("applicationFont"), fontString(megabyteFont)}});
    QTest::newRow("non-UTF-8 bytes in the environment")
        << themeFiles
        << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QByteArray("\xff\xfe icons")},
                       {QStringLiteral("DESKTOP_SESSION"), QByteArray("zel-\xff")}}
        << noArgs
        // The session names no existing file, so the theme file's defaults apply.
        << with(base, {{QStringLiteral("record/iconThemeName"), QString::fromLocal8Bit("\xff\xfe icons")}});
}

void tst_Settings::directoriesWhereFilesBelong()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const QString &path : {userSettings, systemSettings, themeFile, paletteFile})
        QVERIFY(QDir(home.path()).mkpath(path));
    const QJsonObject result = ProbeRunner::run(home.path());
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    const Expectations expected = fallbacks();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(lookup(result, it.key()), QJsonValue::fromVariant(it.value()));
}

void tst_Settings::unreadableFiles()
{
    if (::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const QString &path : {userSettings, themeFile, paletteFile}) {
        QVERIFY(QDir(home.path()).mkpath(QFileInfo(path).path()));
        QFile file(home.path() + QLatin1Char('/') + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Qt]\nstyle=Fusion\n[Variables]\nIconTheme=x\nColorScheme=y\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    }
    const QJsonObject result = ProbeRunner::run(home.path());
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    const Expectations expected = fallbacks();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(lookup(result, it.key()), QJsonValue::fromVariant(it.value()));
}

void tst_Settings::load()
{
    QFETCH(Files, files);
    QFETCH(QVariantMap, environment);
    QFETCH(QStringList, arguments);
    QFETCH(Expectations, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir().mkpath(home.path() + QLatin1String("/xdg"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = home.path() + QLatin1Char('/') + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), qint64(it.value().size()));
    }
    QProcessEnvironment env;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        // QProcessEnvironment holds text; bytes go through the local encoding unchanged.
        env.insert(it.key(), it.value().type() == QVariant::ByteArray ? QString::fromLocal8Bit(it.value().toByteArray())
                                                                       : it.value().toString());
    }

    const QJsonObject result = ProbeRunner::run(home.path(), env, arguments);
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    QVERIFY(result.value(QLatin1String("loaded")).toBool());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QJsonValue actual = lookup(result, it.key());
        const QJsonValue wanted = QJsonValue::fromVariant(it.value());
        if (actual != wanted) {
            const QByteArray message = it.key().toUtf8() + ": got " + QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact).left(300)
                + ", expected " + QJsonDocument(QJsonArray{wanted}).toJson(QJsonDocument::Compact).left(300);
            QFAIL(message.constData());
        }
    }
}

void tst_Settings::sessionFileWithSeparatorIsNotFollowed()
{
    // A session name with a separator would name a file outside the theme
    // directory; such a session reads the plain theme file instead.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral(".zel/theme/current.themerc.zel-x"));
    QDir(home.path()).mkpath(QStringLiteral("elsewhere"));
    const auto write = [&](const QString &relative, const QByteArray &contents) {
        QFile file(home.path() + QLatin1Char('/') + relative);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    };
    QVERIFY(write(QStringLiteral(".zel/theme/current.themerc"), "[Variables]\nIconTheme=plain\n"));
    QVERIFY(write(QStringLiteral(".zel/theme/elsewhere.themerc"), "[Variables]\nIconTheme=outside\n"));

    QProcessEnvironment env;
    env.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zel-x/../../elsewhere.themerc"));
    const QJsonObject result = ProbeRunner::run(home.path(), env);
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    QCOMPARE(lookup(result, QStringLiteral("record/iconThemeName")).toString(), QStringLiteral("plain"));
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
