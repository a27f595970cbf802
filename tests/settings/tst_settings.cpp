// What the theme that Qt loads for an application reads from the toolkit
// settings, the desktop's theme files and the environment. Every row starts
// the probe application in a home of its own, so each row is a fresh start.

#include "proberunner.h"
#include "recorddump.h"
#include "settingsfile.h"
#include "testenvironment.h"
#include "testqt.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <qpa/qplatformtheme.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using Files = QMap<QString, QByteArray>;
using Expectations = QVariantMap;
// The alias is needed here, as the comma in QMap<QString, QByteArray> would split the macro's
// argument. Registration lets a test row carry Files in a QVariant for addColumn() and QFETCH.
// Expectations needs none, being QVariantMap, which Qt already knows.
Q_DECLARE_METATYPE(Files)

namespace {

// Below the home of each row, which the probe takes as its own.
const QString userSettings = TestEnvironment::toolkitSettingsPath();
// Relative like the other three paths, so that a test can put its own temporary home in front.
const QString systemSettings = QStringLiteral("xdg/Trolltech.conf");
const QString themeFile = TestEnvironment::themeFilePath();
const QString paletteFile = TestEnvironment::paletteFilePath();

// Brings a description into the form this Qt writes, since the number of fields in
// QFont::toString() differs between Qt versions. Expected fonts go through here so that they
// compare as text with what the probe reports.
QString fontString(const QString &description)
{
    // The explicit empty family matters: a default-constructed QFont would copy the application's
    // font, and fields missing from a short description such as "DejaVu Sans,1" would then depend
    // on it.
    QFont font{QString()};
    font.fromString(description);
    return font.toString();
}

// The expected small font is the same font with its size lowered to 8 points: 14 becomes 8, while
// 6 stays 6.
QString smallFontString(const QString &description)
{
    QFont font{QString()};
    font.fromString(description);
    // A font sized in pixels has a pointSize() of -1, so it fails this test and keeps its pixel
    // size.
    if (font.pointSize() > 8)
        font.setPointSize(8);
    return font.toString();
}

// QPalette works out all its roles from this one button colour. Rows that set colours start from
// the same palette and change single roles, so the untouched roles are compared too.
QJsonObject fallbackPalette()
{
    return paletteToJson(QPalette(QColor(0xdd, 0xdf, 0xe4)));
}

// The record a load with no sources at all must give.
Expectations fallbacks()
{
    // Fonts are compared as text, in the format that this Qt's own toString() gives.
    const QString verdana = QFont(QStringLiteral("Verdana"), 10).toString();
    QFont small(QStringLiteral("Verdana"), 10);
    small.setPointSize(8);
    // The keys are paths for lookup(). The values are turned into JSON for the comparison, so
    // their types count: a number does not equal the same digits in a string. The timings are
    // asked of Qt instead of written out, because their defaults belong to the Qt in use.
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

// Without what this Qt cannot show of the application: Qt 6 has no global
// strut and no high-dpi pixmaps attribute, so the probe reports neither.
Expectations forThisQt(Expectations expected)
{
    // A key left in would fail the row, because lookup() gives an undefined value for what the
    // probe does not report.
    if (!TestQt::hasGlobalStrut())
        expected.remove(QStringLiteral("applicationStrut"));
    if (!TestQt::hasHighDpiPixmapsAttribute())
        expected.remove(QStringLiteral("highDpiPixmaps"));
    return expected;
}

// Gives a copy of base in which the changes win over entries of the same key. A key that base
// lacks is added, so a misspelt one becomes a new expectation and fails the row instead of passing
// unnoticed.
Expectations with(Expectations base, const Expectations &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Walks down one object for each part of the path, so "record/palette" is the member "palette" of
// the member "record". A missing member, or a step into something that is no object, ends as an
// undefined value, which equals no expected one.
QJsonValue lookup(const QJsonObject &root, const QString &path)
{
    QJsonValue value = root;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts)
        value = value.toObject().value(part);
    return value;
}

// The pattern must hold one conversion for an int. The remainder keeps the number within two hex
// digits, so entry 255 ends in ff and entry 256 starts again at 00.
QStringList colorList(int count, const char *pattern)
{
    QStringList colors;
    for (int i = 0; i < count; ++i)
        colors.append(QString::asprintf(pattern, i % 256));
    return colors;
}

// Callers write sub-keys with a backslash, as in Palette\disabled, which is how the INI format
// spells the slash of a QSettings key.
QByteArray paletteLine(const char *key, const QStringList &colors)
{
    return QByteArray(key) + '=' + colors.join(QLatin1String(", ")).toLatin1() + '\n';
}

// The same seed gives the same bytes on each run, so a row that fails can be repeated. The array
// may start uninitialised because the loop sets each of its bytes.
QByteArray randomBytes(quint32 seed, int size)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

// The tests work in two ways. load(), notRegularFilesWhereFilesBelong(), unreadableFiles() and
// sessionFileWithSeparatorIsNotFollowed() start the probe and compare its JSON report. The others
// use SettingsFile in this process, partly against QSettings reading the same bytes, partly
// through its file statuses and key origins.
class tst_Settings : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain() before it creates the application object, so the environment is
    // already isolated when Qt first looks at settings or loads a theme.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    // A slot named after a test with _data added fills that test's table. This one is also called
    // by readerAgreesWithQSettings_data(), so a row added here is run by both tests.
    void load_data();
    void load();
    void sessionFileWithSeparatorIsNotFollowed();
    void notRegularFilesWhereFilesBelong_data();
    void notRegularFilesWhereFilesBelong();
    void unreadableFiles();
    void readerAgreesWithQSettings_data();
    void readerAgreesWithQSettings();
    void syntaxAgreesWithQSettings_data();
    void syntaxAgreesWithQSettings();
    void fileStatuses_data();
    void fileStatuses();
    void keyOrigins();
};

// Each row gives the files to write, as paths below the home with their contents, then the
// environment, the probe's arguments and the expected report. Rows start from the complete
// fallbacks and change what their input should change, so a side effect on another setting fails
// as well.
void tst_Settings::load_data()
{
    QTest::addColumn<Files>("files");
    // A map of variants, not of strings, because some rows need raw bytes that are no valid text.
    // load() tells the two apart by the type of the value.
    QTest::addColumn<QVariantMap>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Expectations>("expected");

    const Expectations base = fallbacks();
    const QVariantMap noEnv;
    const QStringList noArgs;

    QTest::newRow("no files at all") << Files() << noEnv << noArgs << base;
    // The global strut is a property of QApplication, so a plain GUI application has none to
    // report. The rest of the record must be the same.
    QTest::newRow("gui application") << Files() << noEnv << QStringList{QStringLiteral("--gui")}
                                     << [&] { Expectations e = base; e.remove(QStringLiteral("applicationStrut")); return e; }();

    {
        // Entries go to the roles by position: WindowText, Button, Light. The invalid name in the
        // inactive list still takes its position and leaves WindowText with an invalid colour, so
        // #010203 lands on Button and does not move up.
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
        // The count must stay above QPalette::NColorRoles, or the list no longer has entries left
        // over. Those beyond the last role must be dropped without touching the other colour
        // groups.
        const QStringList colors = colorList(25, "#%02x0000");
        QPalette palette(QColor(0xdd, 0xdf, 0xe4));
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setBrush(QPalette::Disabled, QPalette::ColorRole(role), QColor(colors.at(role)));
        QTest::newRow("palette list longer than the roles")
            << Files{{userSettings, "[Qt]\n" + paletteLine("Palette\\disabled", colors)}}
            << noEnv << noArgs << with(base, {{QStringLiteral("record/palette"), paletteToJson(palette)}});

        // The colours repeat after 256 entries, but the first NColorRoles of them are all that
        // should count, however long the list is.
        const QStringList huge = colorList(100000, "#0000%02x");
        QPalette hugePalette(QColor(0xdd, 0xdf, 0xe4));
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            hugePalette.setBrush(QPalette::Active, QPalette::ColorRole(role), QColor(huge.at(role)));
        QTest::newRow("palette list of 100000 entries")
            << Files{{userSettings, "[Qt]\n" + paletteLine("Palette\\active", huge)}}
            << noEnv << noArgs << with(base, {{QStringLiteral("record/palette"), paletteToJson(hugePalette)}});
    }

    // The fields begin with the family, the size in points and the size in pixels, with -1 for the
    // size that is not used. Here that means 14 points, 6 points and 20 pixels.
    const QString large = QStringLiteral("DejaVu Sans,14,-1,5,75,1,0,0,0,0");
    const QString tiny = QStringLiteral("DejaVu Sans,6,-1,5,50,0,0,0,0,0");
    const QString pixels = QStringLiteral("DejaVu Sans,-1,20,5,50,0,0,0,0,0");
    // The quotes keep the commas, so the description reads as one string. The system font keeps 14
    // points, the small font comes down to 8, and the application font follows the system font.
    QTest::newRow("font with a large size")
        << Files{{userSettings, "[Qt]\nfont=\"" + large.toLatin1() + "\"\nfixedFont=\"" + tiny.toLatin1() + "\"\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(large)},
                       {QStringLiteral("record/smallFont"), smallFontString(large)},
                       {QStringLiteral("record/fixedFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(large)}});
    // The small font is capped, not set: at 6 points it is the system font unchanged.
    QTest::newRow("font with a small size")
        << Files{{userSettings, "[Qt]\nfont=\"" + tiny.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(tiny)},
                       {QStringLiteral("record/smallFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(tiny)}});
    // The cap of 8 is in points and does not apply to a pixel size, so the small font stays at 20
    // pixels as well.
    QTest::newRow("font sized in pixels")
        << Files{{userSettings, "[Qt]\nfont=\"" + pixels.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(pixels)},
                       {QStringLiteral("record/smallFont"), fontString(pixels)},
                       {QStringLiteral("applicationFont"), fontString(pixels)}});
    // Sizes beyond the bounds would take an application to gigabytes.
    const QString hugePoints = QStringLiteral("DejaVu Sans,5000,-1,5,50,0,0,0,0,0");
    // These hold the largest sizes the theme lets through, 256 points and 384 pixels. If a bound
    // changes in the theme, the matching description here has to change with it.
    const QString largestPoints = QStringLiteral("DejaVu Sans,256,-1,5,50,0,0,0,0,0");
    const QString hugePixels = QStringLiteral("DejaVu Sans Mono,-1,100000,5,50,0,0,0,0,0");
    const QString largestPixels = QStringLiteral("DejaVu Sans Mono,-1,384,5,50,0,0,0,0,0");
    // A size beyond the bound is lowered to it, not thrown away: 5000 points become 256 and 100000
    // pixels become 384. The small font is cut to 8 points all the same.
    QTest::newRow("font sizes beyond the bounds")
        << Files{{userSettings, "[Qt]\nfont=\"" + hugePoints.toLatin1() + "\"\nfixedFont=\"" + hugePixels.toLatin1() + "\"\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(largestPoints)},
                       {QStringLiteral("record/smallFont"), smallFontString(largestPoints)},
                       {QStringLiteral("record/fixedFont"), fontString(largestPixels)},
                       {QStringLiteral("applicationFont"), fontString(largestPoints)}});
    // The bounds themselves are allowed. Points and pixels swap keys compared with the row before,
    // so both kinds of size are tried in font and in fixedFont.
    QTest::newRow("font sizes at the bounds")
        << Files{{userSettings, "[Qt]\nfont=\"" + largestPixels.toLatin1() + "\"\nfixedFont=\"" + largestPoints.toLatin1() + "\"\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(largestPixels)},
                       {QStringLiteral("record/smallFont"), fontString(largestPixels)},
                       {QStringLiteral("record/fixedFont"), fontString(largestPoints)},
                       {QStringLiteral("applicationFont"), fontString(largestPixels)}});
    // Unquoted, the descriptions read as lists, whose entries the theme joins again.
    QTest::newRow("unquoted font descriptions")
        << Files{{userSettings, "[Qt]\nfont=" + large.toLatin1() + "\nfixedFont=" + tiny.toLatin1() + "\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(large)},
                       {QStringLiteral("record/smallFont"), smallFontString(large)},
                       {QStringLiteral("record/fixedFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(large)}});
    // The value reads as the list of "Zel" and "Tablet"; joining the entries with a comma gives
    // the name back.
    QTest::newRow("unquoted style name with a comma")
        << Files{{userSettings, "[Qt]\nstyle=Zel,Tablet\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Zel,Tablet")}});

    // A key that is present but empty is an answer: the style name becomes empty and does not fall
    // back to the default.
    QTest::newRow("empty style")
        << Files{{userSettings, "[Qt]\nstyle=\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QString()}});

    // The strut is checked twice, as the numbers in the record and as the text "width x height",
    // without blanks, that the application reports.
    QTest::newRow("strut")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=10\nglobalStrut\\height=12\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/globalStrutWidth"), 10}, {QStringLiteral("record/globalStrutHeight"), 12},
                       {QStringLiteral("applicationStrut"), QStringLiteral("10x12")}});
    // 100000 is lowered to 1024, and 1024 itself is kept.
    QTest::newRow("strut beyond the bound")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=100000\nglobalStrut\\height=1024\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/globalStrutWidth"), 1024}, {QStringLiteral("record/globalStrutHeight"), 1024},
                       {QStringLiteral("applicationStrut"), QStringLiteral("1024x1024")}});
    // Width and height are bounded separately: 1023 passes unchanged next to a height that is the
    // largest int and comes down to 1024.
    QTest::newRow("strut height beyond the bound")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=1023\nglobalStrut\\height=2147483647\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/globalStrutWidth"), 1023}, {QStringLiteral("record/globalStrutHeight"), 1024},
                       {QStringLiteral("applicationStrut"), QStringLiteral("1023x1024")}});
    // One negative side discards both, so the valid width of 10 is not kept and the strut is 0x0.
    // The next row does the same with a negative width.
    QTest::newRow("strut with negative height")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=10\nglobalStrut\\height=-5\n"}} << noEnv << noArgs << base;
    QTest::newRow("strut with negative width")
        << Files{{userSettings, "[Qt]\nglobalStrut\\width=-1\nglobalStrut\\height=20\n"}} << noEnv << noArgs << base;

    // A flash time of 0 is a setting of its own and must not be taken for a missing value.
    QTest::newRow("timings")
        << Files{{userSettings, "[Qt]\ndoubleClickInterval=250\ncursorFlashTime=0\nwheelScrollLines=7\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/doubleClickInterval"), 250}, {QStringLiteral("record/cursorFlashTime"), 0},
                       {QStringLiteral("record/wheelScrollLines"), 7}});
    // Present values are converted, not replaced by the defaults: "fast" gives 0 and -300 stays.
    // The scroll count is expected to be whatever QVariant makes of a number too large for an int,
    // so it is computed here and not written as a literal.
    QTest::newRow("timings that are no numbers, negative or too large")
        << Files{{userSettings, "[Qt]\ndoubleClickInterval=fast\ncursorFlashTime=-300\nwheelScrollLines=99999999999\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/doubleClickInterval"), 0}, {QStringLiteral("record/cursorFlashTime"), -300},
                       {QStringLiteral("record/wheelScrollLines"), QVariant(QStringLiteral("99999999999")).toInt()}});

    // Two of the five words count: general is 0x01 and fadetooltip 0x20, together 0x21. "Fademenu"
    // fails on its capital, "hover" is unknown, and "animatecombo2" must not match by its
    // beginning.
    QTest::newRow("effects match whole words case-sensitively")
        << Files{{userSettings, "[Qt]\nGUIEffects=general, fadetooltip, Fademenu, hover, animatecombo2\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("record/uiEffects"), 0x21}});
    // The seven words set the seven low bits, and the order in which they are listed makes no
    // difference.
    QTest::newRow("every effect")
        << Files{{userSettings, "[Qt]\nGUIEffects=animatetoolbox, fadetooltip, animatetooltip, animatecombo, "
                                "fademenu, animatemenu, general\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("record/uiEffects"), 0x7f}});
    // Without a comma the value reads as a string and not as a list, and the one word must still
    // be found.
    QTest::newRow("one effect as a plain string")
        << Files{{userSettings, "[Qt]\nGUIEffects=animatemenu\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/uiEffects"), 0x02}});

    // Sub-groups are sections of their own in the file, so startDragTime below [Qt/tablet] is the
    // key Qt/tablet/startDragTime.
    QTest::newRow("tablet and file dialog groups")
        << Files{{userSettings, "[Qt]\n[Qt/tablet]\nstartDragTime=900\nstartDragDistance=40\nmouseDoubleClickDistance=50\n"
                                "[Qt/fileDialog]\nuseNative=false\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/tabletStartDragTime"), 900},
                       {QStringLiteral("record/tabletStartDragDistance"), 40},
                       {QStringLiteral("record/tabletMouseDoubleClickDistance"), 50},
                       {QStringLiteral("record/useNativeFileDialog"), false}});
    // Here the full keys are Qt/startDragTime and Qt/useNative, which are different keys from
    // those in the sub-groups.
    QTest::newRow("tablet keys outside their group are not read")
        << Files{{userSettings, "[Qt]\nstartDragTime=900\nuseNative=false\n"}} << noEnv << noArgs << base;

    // The setting lists programs by path, so the row needs the path of the probe itself. It stands
    // second in the list to show that later entries count too.
    const QByteArray probe = ProbeRunner::probePath().toLocal8Bit();
    // load() skips this row and the next by the beginning of their names when Qt has no such
    // attribute, so they must keep starting with "high-dpi pixmaps".
    QTest::newRow("high-dpi pixmaps for this program")
        << Files{{userSettings, "[Qt]\nuseHighDpiPixmapsFor=/usr/bin/other, " + probe + "\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("highDpiPixmaps"), true}});
    // Program paths are compared case-sensitively, so the path in capitals names another program.
    QTest::newRow("high-dpi pixmaps for this program in other case")
        << Files{{userSettings, "[Qt]\nuseHighDpiPixmapsFor=" + probe.toUpper() + "\n"}} << noEnv << noArgs << base;

    // The two files are merged key by key: style is in both and the user's Windows wins, while
    // wheelScrollLines is missing from the user's file and comes from the system's.
    QTest::newRow("system-wide settings fill what the user's file lacks")
        << Files{{userSettings, "[Qt]\nstyle=Windows\n"},
                 {systemSettings, "[Qt]\nstyle=Fusion\nwheelScrollLines=5\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Windows")},
                       {QStringLiteral("record/wheelScrollLines"), 5}});

    // The quotes make the blanks around plain-icons part of the value, so it is the theme, not the
    // parser, that has to trim them. The second file carries a session suffix and other values, so
    // the result shows which of the two was read.
    const Files themeFiles{{themeFile, "[Variables]\nIconTheme=\"  plain-icons \"\nIconSize=32\n"},
                           {themeFile + QLatin1String(".zel-mobile"), "[Variables]\nIconTheme=mobile-icons\nIconSize=48\n"}};
    const Expectations plain = with(base, {{QStringLiteral("record/iconThemeName"), QStringLiteral("plain-icons")},
                                           {QStringLiteral("record/toolBarIconSize"), 32}});
    const Expectations mobile = with(base, {{QStringLiteral("record/iconThemeName"), QStringLiteral("mobile-icons")},
                                            {QStringLiteral("record/toolBarIconSize"), 48}});
    QTest::newRow("theme file, name trimmed") << themeFiles << noEnv << noArgs << plain;
    // The session name is lowered before it is appended to the file name: ZEL-Mobile leads to the
    // file ending in .zel-mobile.
    QTest::newRow("session suffix in capitals")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("ZEL-Mobile")}} << noArgs << mobile;
    {
        // The file name is the session's bytes; only ASCII letters are lowered.
        const Files accented{{themeFile + QFile::decodeName(".zel-\xc3\xa9"), "[Variables]\nIconTheme=accented\n"},
                             {themeFile + QFile::decodeName(".zel-\xe3\xa9"), "[Variables]\nIconTheme=corrupted\n"}};
        // The bytes c3 a9 are one accented letter in UTF-8. Lowering byte by byte as Latin-1 would
        // turn c3 into e3 and so find the second file; its icon theme, "corrupted", gives that
        // mistake away.
        const Expectations found = with(base, {{QStringLiteral("record/iconThemeName"), QStringLiteral("accented")}});
        QTest::newRow("non-ASCII session")
            << accented << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QByteArray("zel-\xc3\xa9")}} << noArgs << found;
        // Z, E and L are lowered while the bytes c3 a9 stay, so this leads to the same file as the
        // row before.
        QTest::newRow("non-ASCII session in capitals")
            << accented << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QByteArray("ZEL-\xc3\xa9")}} << noArgs << found;
    }
    // A session that does not begin with "zel-" adds no suffix, even where the rest of the name
    // would fit a file, so the plain theme file is read.
    QTest::newRow("session without the hyphen")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zelmobile")}} << noArgs << plain;
    // The expected values are the built-in fallbacks and not those of the plain file: once a
    // session has chosen its own file, a missing one is not replaced by the plain one.
    QTest::newRow("session whose file is missing")
        << themeFiles << QVariantMap{{QStringLiteral("DESKTOP_SESSION"), QStringLiteral("zel-desktop")}} << noArgs << base;
    // The variable replaces the icon theme name and nothing else, so the icon size of 32 still
    // comes from the file. Its blanks are kept, unlike those of a name from the file.
    QTest::newRow("icon theme from the environment, untrimmed")
        << themeFiles << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QStringLiteral(" env-icons ")}} << noArgs
        << with(plain, {{QStringLiteral("record/iconThemeName"), QStringLiteral(" env-icons ")}});
    // An empty variable counts as not set, so the name from the file stands.
    QTest::newRow("empty icon theme variable")
        << themeFiles << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QString()}} << noArgs << plain;
    // 100000 is lowered to 1024; the next row shows that 1024 itself passes unchanged.
    QTest::newRow("icon size beyond the bound")
        << Files{{themeFile, "[Variables]\nIconSize=100000\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/toolBarIconSize"), 1024}});
    QTest::newRow("icon size at the bound")
        << Files{{themeFile, "[Variables]\nIconSize=1024\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/toolBarIconSize"), 1024}});
    // The text converts to 0 and is taken as such. The default of 22 is for an absent key.
    QTest::newRow("icon size that is no number")
        << Files{{themeFile, "[Variables]\nIconSize=large\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/toolBarIconSize"), 0}});

    // The path is handed on as written: blanks are not trimmed and the tilde is not expanded.
    QTest::newRow("colour scheme published as read")
        << Files{{paletteFile, "[Variables]\nColorScheme=\" ~/schemes/Dark.colors \"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("colorSchemePath"), QStringLiteral(" ~/schemes/Dark.colors ")}});
    // Colours in the palette file are ignored in both the [Variables] and the [Qt] section. The
    // scheme path is read from the same file, which shows that the file was found.
    QTest::newRow("palette file colours do not reach the palette")
        << Files{{paletteFile, "[Variables]\nColorScheme=x\nPalette\\active=#ff0000\n[Qt]\nPalette\\active=#ff0000\n"}}
        << noEnv << noArgs << with(base, {{QStringLiteral("colorSchemePath"), QStringLiteral("x")}});

    // Three different seeds fill three files. None of these bytes may turn into a setting, so the
    // result is the same as without files.
    QTest::newRow("settings of random bytes")
        << Files{{userSettings, randomBytes(1, 65536)}, {themeFile, randomBytes(2, 4096)},
                 {paletteFile, randomBytes(3, 4096)}}
        << noEnv << noArgs << base;
    // The file ends inside an open quote. The complete line before it still counts, and the font
    // is what stands between the quote and the end of the file, a description of 1 point. That is
    // below 8, so the small font is the same.
    QTest::newRow("truncated settings")
        << Files{{userSettings, "[Qt]\nstyle=Fusion\nfont=\"DejaVu Sans,1"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Fusion")},
                       {QStringLiteral("record/systemFont"), fontString(QStringLiteral("DejaVu Sans,1"))},
                       {QStringLiteral("record/smallFont"), smallFontString(QStringLiteral("DejaVu Sans,1"))},
                       {QStringLiteral("applicationFont"), fontString(QStringLiteral("DejaVu Sans,1"))}});
    // Without a comma in it the whole megabyte is the family name. The file has to stay within
    // SettingsFile::maximumFileSize, since the row expects it to be read.
    const QString megabyteFont = QString(1 << 20, QLatin1Char('A'));
    QTest::newRow("font description of a megabyte")
        << Files{{userSettings, "[Qt]\nfont=\"" + megabyteFont.toLatin1() + "\"\n"}} << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(megabyteFont)},
                       {QStringLiteral("record/smallFont"), smallFontString(megabyteFont)},
                       {QStringLiteral("applicationFont"), fontString(megabyteFont)}});
    // The bytes are no valid UTF-8, so the expected name is decoded the way Qt decodes an
    // environment variable, with whatever that puts in place of bad bytes.
    QTest::newRow("non-UTF-8 bytes in the environment")
        << themeFiles
        << QVariantMap{{QStringLiteral("ZEL_ICON_THEME"), QByteArray("\xff\xfe icons")},
                       {QStringLiteral("DESKTOP_SESSION"), QByteArray("zel-\xff")}}
        << noArgs
        // The session names no existing file, so the theme file's defaults apply.
        << with(base, {{QStringLiteral("record/iconThemeName"), QString::fromLocal8Bit("\xff\xfe icons")}});

    // Serialised values: QSettings would hand the bytes to QDataStream for the
    // whole group. A polygon of 2^28 points, a string list of 2^31 entries.
    const QByteArray polygon = "@Variant(\\0\\0\\0G\\x10\\0\\0\\0)";
    // The doubled backslashes put the escapes themselves into the file, such as \0, and leave it
    // to the reader to turn them into bytes.
    const QByteArray stringList = "@Variant(\\0\\0\\0\\xb\\0\\x7f\\xff\\xff\\xff)";
    // The key counts as absent, so the fonts are the fallbacks.
    QTest::newRow("serialised font")
        << Files{{userSettings, "[Qt]\nfont=" + polygon + "\n"}} << noEnv << noArgs << base;
    // A refused value must not take its neighbours with it: in each of the four files the readable
    // key of the same section still gives its value.
    QTest::newRow("serialised values in keys the theme does not read")
        << Files{{userSettings, "[Qt]\nstyle=Fusion\nother=" + polygon + "\nmore=" + stringList + "\n"},
                 {systemSettings, "[Qt]\nwheelScrollLines=5\nother=" + stringList + "\n"},
                 {themeFile, "[Variables]\nIconSize=32\nother=" + stringList + "\n"},
                 {paletteFile, "[Variables]\nColorScheme=x\nother=" + polygon + "\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Fusion")},
                       {QStringLiteral("record/wheelScrollLines"), 5},
                       {QStringLiteral("record/toolBarIconSize"), 32},
                       {QStringLiteral("colorSchemePath"), QStringLiteral("x")}});
    // The last of two equal keys decides, so the second style line hides Windows and, being
    // refused, leaves the fallback. One refused entry drops the whole GUIEffects list, so general
    // does not count. The font falls through to the system-wide file, which has a readable one,
    // and the keys without another source keep their defaults.
    QTest::newRow("serialised values count as absent")
        << Files{{userSettings, "[Qt]\nstyle=Windows\nstyle=" + polygon + "\nGUIEffects=general, " + stringList
                                    + "\nfont=" + stringList + "\nwheelScrollLines=@DateTime(\\0\\0)\n"},
                 {systemSettings, "[Qt]\nfont=\"" + tiny.toLatin1() + "\"\n"},
                 {themeFile, "[Variables]\nIconTheme=" + polygon + "\nIconSize=" + stringList + "\n"},
                 {paletteFile, "[Variables]\nColorScheme=" + stringList + "\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/systemFont"), fontString(tiny)},
                       {QStringLiteral("record/smallFont"), fontString(tiny)},
                       {QStringLiteral("applicationFont"), fontString(tiny)}});
    // Files of a size no real settings file has are not read at all.
    const auto padded = [](const QByteArray &contents, qint64 size) -> QByteArray {
        // The semicolon starts a comment that fills the file to exactly the wanted size. The
        // contents must therefore end with a line end and be shorter than that size.
        return contents + ';' + QByteArray(int(size) - contents.size() - 1, 'x');
    };
    // One byte over the limit is enough for a file to be left out. The system-wide file is small
    // and is still read, so one oversized file does not stop the others.
    QTest::newRow("files larger than the limit count as missing")
        << Files{{userSettings, padded("[Qt]\nstyle=Fusion\n", SettingsFile::maximumFileSize + 1)},
                 {systemSettings, "[Qt]\nwheelScrollLines=5\n"},
                 {themeFile, padded("[Variables]\nIconSize=32\n", SettingsFile::maximumFileSize + 1)},
                 {paletteFile, padded("[Variables]\nColorScheme=x\n", SettingsFile::maximumFileSize + 1)}}
        << noEnv << noArgs << with(base, {{QStringLiteral("record/wheelScrollLines"), 5}});
    // The limit is inclusive: a file of exactly maximumFileSize bytes counts.
    QTest::newRow("files of the largest size are read")
        << Files{{userSettings, padded("[Qt]\nstyle=Fusion\n", SettingsFile::maximumFileSize)},
                 {themeFile, padded("[Variables]\nIconSize=32\n", SettingsFile::maximumFileSize)},
                 {paletteFile, padded("[Variables]\nColorScheme=x\n", SettingsFile::maximumFileSize)}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Fusion")},
                       {QStringLiteral("record/toolBarIconSize"), 32},
                       {QStringLiteral("colorSchemePath"), QStringLiteral("x")}});
    // @ByteArray(7) converts to the number 7, and a doubled @ stands for one: "@@general" is the
    // unknown word "@general", so general alone gives 0x01. A rectangle has no text, which leaves
    // the fallback font. @Invalid() as icon size gives 0, not the default of 22.
    QTest::newRow("typed values that are safe read as QSettings reads them")
        << Files{{userSettings, "[Qt]\nstyle=@ByteArray(Fusion)\nfont=@Rect(1 2 3 4)\nwheelScrollLines=@ByteArray(7)\n"
                                "GUIEffects=@@general, general\n"},
                 {themeFile, "[Variables]\nIconTheme=@@at\nIconSize=@Invalid()\n"}}
        << noEnv << noArgs
        << with(base, {{QStringLiteral("record/styleName"), QStringLiteral("Fusion")},
                       {QStringLiteral("record/wheelScrollLines"), 7},
                       {QStringLiteral("record/uiEffects"), 0x01},
                       {QStringLiteral("record/iconThemeName"), QStringLiteral("@at")},
                       {QStringLiteral("record/toolBarIconSize"), 0}});
}

void tst_Settings::notRegularFilesWhereFilesBelong_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directories") << QStringLiteral("directory");
    // Opening one for reading would wait for a writer for ever.
    QTest::newRow("FIFOs") << QStringLiteral("fifo");
    // Here the path itself is a link, so its target decides whether the file may be read.
    QTest::newRow("symbolic links to FIFOs") << QStringLiteral("link to fifo");
    // The device used is /dev/zero, which has no end: reading it to the end would not finish.
    QTest::newRow("symbolic links to a device") << QStringLiteral("link to device");
}

// Puts the same kind of wrong object in place of all four files at once and expects the load to
// give the plain fallbacks, as if none of the files existed.
void tst_Settings::notRegularFilesWhereFilesBelong()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Numbers the FIFOs that links point to, from fifo1 to fifo4, since the four links need
    // targets of their own in the same home.
    int count = 0;
    for (const QString &relative : {userSettings, systemSettings, themeFile, paletteFile}) {
        const QString path = home.path() + QLatin1Char('/') + relative;
        // Neither mkfifo() nor QFile::link() creates missing parent directories.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // For the kind "fifo" the FIFO takes the place of the file. For a link it gets a separate
        // name in the home; for directories and devices the name goes unused.
        const QString fifo = kind == QLatin1String("fifo") ? path : home.path() + QString::asprintf("/fifo%d", ++count);
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("link to device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The last branch above has just made the FIFO, which this link now points to.
        if (kind == QLatin1String("link to fifo"))
            QVERIFY(QFile::link(fifo, path));
    }
    // An empty object stands for a run that failed, and failure() then has the text for the
    // message.
    const QJsonObject result = ProbeRunner::run(home.path());
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    const Expectations expected = forThisQt(fallbacks());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(lookup(result, it.key()), QJsonValue::fromVariant(it.value()));
}

void tst_Settings::unreadableFiles()
{
    // Root passes the permission checks, so the files would be read and the test would fail for no
    // fault of the theme.
    if (::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    for (const QString &path : {userSettings, themeFile, paletteFile}) {
        QVERIFY(QDir(home.path()).mkpath(QFileInfo(path).path()));
        QFile file(home.path() + QLatin1Char('/') + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One text serves all three files: it has a key for each of them, with values that differ
        // from the fallbacks, so a file that was read after all would show.
        file.write("[Qt]\nstyle=Fusion\n[Variables]\nIconTheme=x\nColorScheme=y\n");
        file.close();
        // The permissions go last, because without them the file could no longer be opened for
        // writing.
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
    // Goes by the row's name, because the row has no column for it. Both rows with that beginning
    // are skipped, including the one that expects no change.
    if (QByteArray(QTest::currentDataTag()).startsWith("high-dpi pixmaps") && !TestQt::hasHighDpiPixmapsAttribute())
        QSKIP("Qt 6 always uses high-dpi pixmaps and has no attribute to set");
    // Done here, so that load_data() can describe one complete record for both Qt versions.
    expected = forThisQt(expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Makes the system-wide directory exist also in the rows that put no file in it.
    QDir().mkpath(home.path() + QLatin1String("/xdg"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = home.path() + QLatin1Char('/') + it.key();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The file object ends with the loop's pass, which closes the file and writes out its
        // buffer, so the contents are on disk before the probe starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), qint64(it.value().size()));
    }
    // Holds no more than the row's own variables, not a copy of this process's environment.
    QProcessEnvironment env;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        // QProcessEnvironment holds text; bytes go through the local encoding unchanged.
        env.insert(it.key(), it.value().userType() == QMetaType::QByteArray ? QString::fromLocal8Bit(it.value().toByteArray())
                                                                       : it.value().toString());
    }

    const QJsonObject result = ProbeRunner::run(home.path(), env, arguments);
    QVERIFY2(!result.isEmpty(), qPrintable(ProbeRunner::failure()));
    QVERIFY(result.value(QLatin1String("loaded")).toBool());
    // Goes through the expected keys alone: something more in the report is no failure, while
    // something missing is, as it compares as undefined.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QJsonValue actual = lookup(result, it.key());
        const QJsonValue wanted = QJsonValue::fromVariant(it.value());
        if (actual != wanted) {
            // Names the key, which a plain comparison in a loop would not. The array around the
            // value is needed because a JSON document cannot hold a bare string or number at its
            // top. The cut at 300 bytes keeps the megabyte font out of the log.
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
    // Reports a failed open or a short write to the caller. It creates no directories, so those
    // have to be made first.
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

namespace {

// The keys the theme reads, in the order in which it reads them: QSettings
// parses a section at the first look-up that needs it, so the order can matter.
const char *const toolkitKeys[] = {
    "Qt/Palette/active", "Qt/Palette/inactive", "Qt/Palette/disabled", "Qt/font", "Qt/fixedFont", "Qt/style",
    "Qt/globalStrut/width", "Qt/globalStrut/height", "Qt/doubleClickInterval", "Qt/cursorFlashTime",
    "Qt/wheelScrollLines", "Qt/GUIEffects", "Qt/tablet/startDragTime", "Qt/tablet/startDragDistance",
    "Qt/tablet/mouseDoubleClickDistance", "Qt/fileDialog/useNative", "Qt/useHighDpiPixmapsFor",
};
// Covers the theme file and the palette file together, since themeFileDifference() is run on both
// and asks for the same list each time.
const char *const themeKeys[] = {"Variables/IconTheme", "Variables/IconSize", "Variables/ColorScheme"};

// Writes a file with a modification time of its own: QSettings keeps a parsed
// file while its size and time stay the same.
bool writeWithNewTime(const QString &path, const QByteArray &contents)
{
    // One counter for all callers, so no two files written in this process share a time. The rows
    // rewrite the same two toolkit paths again and again; with an equal size and time QSettings
    // could answer from the row before.
    static qint64 seconds = 1000000000;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The flush has to come before the time is set: bytes still in the buffer would be written on
    // closing and give the file the current time again.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush()
        && file.setFileTime(QDateTime::fromSecsSinceEpoch(++seconds), QFileDevice::FileModificationTime);
}

// Shows the type and the conversions that firstDifference() compares, since two values can print
// alike and still differ in type. Long texts are cut at 80 bytes, and an invalid value, which has
// no type name, is spelt out.
QByteArray describe(const QVariant &value)
{
    return QByteArray(value.typeName() ? value.typeName() : "invalid") + " [" + value.toString().toUtf8().left(80)
        + "] (" + value.toStringList().join(QLatin1Char('|')).toUtf8().left(80) + ") "
        + QByteArray::number(value.toInt()) + ' ' + QByteArray::number(value.toBool());
}

// Reads every key with both readers in the given order; the first difference
// is the failure.
QByteArray firstDifference(const QSettings &settings, const SettingsFile &file, const QStringList &keys)
{
    // Both readers get the keys in one order and with the same repetitions. A look-up can make a
    // section readable for later ones, so reading in different orders could show differences that
    // are none.
    for (const QString &key : keys) {
        const QVariant expected = settings.value(key);
        const QVariant actual = file.value(key);
        // Comparing the variants is not enough, because QVariant may treat values of different
        // types as equal after a conversion. The type and each conversion a caller might ask for
        // must agree as well.
        if (actual.userType() != expected.userType() || actual != expected || actual.toString() != expected.toString()
            || actual.toStringList() != expected.toStringList() || actual.toInt() != expected.toInt()
            || actual.toBool() != expected.toBool())
            return key.toUtf8() + ": got " + describe(actual) + ", QSettings " + describe(expected);
    }
    // Empty means that the readers agree; the callers test for just that.
    return QByteArray();
}

// The additional keys come after the fixed ones, so they are looked up when the fixed keys have
// already caused sections to be read.
QStringList keyList(const char *const *begin, const char *const *end, const QStringList &more = QStringList())
{
    QStringList keys;
    for (auto key = begin; key != end; ++key)
        keys.append(QLatin1String(*key));
    return keys + more;
}

// The toolkit files as the user's and the system-wide file of this process's
// configuration directories, compared through QSettings' own look-up.
QByteArray toolkitDifference(const QByteArray *user, const QByteArray *system, const QStringList &moreKeys)
{
    // A null pointer stands for a file that does not exist, which is different from an empty one.
    const QString userPath = TestEnvironment::home() + QLatin1Char('/') + TestEnvironment::toolkitSettingsPath();
    const QString systemPath = TestEnvironment::systemConfigDir() + QLatin1String("/Trolltech.conf");
    // Both files lie at fixed paths shared by all rows, so what the row before left there has to
    // go first, or it would answer for a file this row does without.
    QFile::remove(userPath);
    QFile::remove(systemPath);
    // A failed write comes back as a difference, so the caller fails with this text and does not
    // compare two readers of missing files.
    if ((user && !writeWithNewTime(userPath, *user)) || (system && !writeWithNewTime(systemPath, *system)))
        return "cannot write the settings files";
    // Created after the files are in place. With this scope QSettings looks in the user's file
    // first and then in the system-wide one, the same order that userScopePaths() has to give.
    const QSettings settings(QSettings::UserScope, QStringLiteral("Trolltech"));
    const SettingsFile file(SettingsFile::userScopePaths(QStringLiteral("Trolltech")));
    return firstDifference(settings, file, keyList(std::begin(toolkitKeys), std::end(toolkitKeys), moreKeys));
}

QByteArray themeFileDifference(const QByteArray &contents)
{
    // A new directory for each call, so a path does not come back with other contents.
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1String("/current.themerc");
    if (!writeWithNewTime(path, contents))
        return "cannot write the theme file";
    // Opened by path, QSettings has this one file and no system-wide one behind it.
    const QSettings settings(path, QSettings::IniFormat);
    const SettingsFile file(path);
    return firstDifference(settings, file, keyList(std::begin(themeKeys), std::end(themeKeys)));
}

} // namespace

void tst_Settings::readerAgreesWithQSettings_data()
{
    // Takes over the columns and rows of load(). The environment, arguments and expected values go
    // unused here: for this test QSettings says what is right.
    load_data();
    // The benchmarks' files, before and after their change.
    const QDir fixtures(QStringLiteral(ZEL_TEST_SOURCE_DIR "/../../bench/fixtures"));
    const auto contents = [&](const char *name) {
        QFile file(fixtures.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The last three columns are filled to complete the row, not because they are read.
    QTest::newRow("benchmark files")
        << Files{{userSettings, contents("Trolltech.conf")}, {themeFile, contents("current.themerc")},
                 {paletteFile, contents("paletterc")}}
        << QVariantMap() << QStringList() << Expectations();
    QTest::newRow("benchmark files, changed")
        << Files{{userSettings, contents("Trolltech.changed.conf")}, {themeFile, contents("current.changed.themerc")},
                 {paletteFile, contents("paletterc.changed")}}
        << QVariantMap() << QStringList() << Expectations();
}

void tst_Settings::readerAgreesWithQSettings()
{
    QFETCH(Files, files);
    // Values QSettings would deserialise are refused by design; their rows are
    // compared with the fallbacks in load() instead.
    for (const QByteArray &contents : qAsConst(files)) {
        // Skips the whole row, not just this file. A row that mixes such a value with ordinary
        // ones is therefore covered by load() alone.
        if (contents.contains("@Variant(") || contents.contains("@DateTime("))
            QSKIP("holds values that only QSettings deserialises");
        if (contents.size() > SettingsFile::maximumFileSize)
            QSKIP("a file beyond the size limit is not read by design");
    }
    // contains() is asked first because operator[] on the map would insert an empty entry, and an
    // absent file would turn into an empty one.
    const QByteArray difference = toolkitDifference(files.contains(userSettings) ? &files[userSettings] : nullptr,
                                                    files.contains(systemSettings) ? &files[systemSettings] : nullptr,
                                                    QStringList());
    QVERIFY2(difference.isEmpty(), difference.constData());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // These two were compared together above, as one look-up over both files. The others,
        // including the theme files with a session suffix, are compared one by one.
        if (it.key() == userSettings || it.key() == systemSettings)
            continue;
        const QByteArray themeDifference = themeFileDifference(it.value());
        QVERIFY2(themeDifference.isEmpty(), QByteArray(it.key().toUtf8() + ": " + themeDifference).constData());
    }
}

// The rows hold input and no expected results. The QSettings of the Qt in use gives the answer, so
// the same row is right for Qt 5 and Qt 6 even where the two differ.
void tst_Settings::syntaxAgreesWithQSettings_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QStringList>("keys");

    // Plain names for rows whose point is the syntax of a value. They are asked for in addition to
    // the keys of the theme, unless a row brings its own list.
    const QStringList some{QStringLiteral("Qt/a"), QStringLiteral("Qt/b"), QStringLiteral("Qt/c"),
                           QStringLiteral("Qt/d"), QStringLiteral("Qt/e")};
    // A row without a system text passes a null array, which the test takes to mean that there is
    // no such file.
    const auto row = [&](const char *name, const QByteArray &user, const QByteArray &system = QByteArray(),
                         const QStringList &keys = QStringList()) {
        QTest::newRow(name) << user << system << (keys.isEmpty() ? some : keys);
    };

    // A line end inside quotes belongs to the value, so the quote opened at c runs on into the
    // line of d and ends at the next quote there.
    row("quotes", "[Qt]\nstyle=\"  Fusion  \"\nfont=\"a,b\" , \"c\"\na=\"x\"y\"z\"\nb=\"\"\nc=\"unterminated\nd=x\"\"\n");
    row("quoted value over several lines", "[Qt]\nstyle=\"one\ntwo\"\nfont=x\n[Other]\na=\"\n[Qt]\nb=\"\n");
    // Mixes hexadecimal and octal escapes of different lengths with ones that are incomplete or
    // unknown. The backslash at the end of a line joins "Fus" and "ion", and the one after "tail"
    // has nothing behind it at all.
    row("escapes", "[Qt]\na=\\n\\t\\r\\a\\b\\f\\v\\?\\'\\\"\\\\\nb=\\x41\\x4a\\x1234\\x10041 \\xg \\x\n"
        "c=\\101\\7\\0x \\1234567\nd=a\\qb\\ \nstyle=Fus\\\nion\ne=tail\\");
    // CR LF and LF CR each count as one line end after the backslash. Two CRs do not: the second
    // ends the line, and d=1 is a key again.
    row("escaped line ends", "[Qt]\na=one\\\r\ntwo\nb=one\\\n\rtwo\nc=x\\\r\rd=1\n");
    row("trailing and leading blanks", "[Qt]\n  a  =  x y  \t\nb\t=\t\\t\t\nc= \\x20 \nd=\" \" x \n");
    row("comments", "; first\n[Qt] ; after the section\n;style=Windows\nstyle=Fusion ; trailing\na=\"x;y\"\n"
        "b=x\\;y\n  ; indented\nc=1\n#d=2\n");
    // From the semicolon on the rest reads as a comment, so b has no value.
    row("semicolon ends a line", "[Qt]\na=1;b=2\nc=3\n");
    row("lists", "[Qt]\nGUIEffects=general,fademenu , animatemenu\na=x,\nb=,\nc=, ,\nd=\"x,y\"\n"
        "e=x , \"y \" , z\nPalette\\active=#ff0000,red , #00ff00\n");
    row("list with a quoted empty entry", "[Qt]\na=\"\",\"\"\nb=x,\"\"\n");
    // Covers the @ forms that need no deserialising. The second byte array has a NUL in it, so its
    // length must not be taken from the first zero byte.
    row("byte arrays and typed values",
        "[Qt]\na=@ByteArray(abc)\nb=@ByteArray(x\\0y)\nc=@Rect(1 2 3 4)\nd=@Size(5 6)\ne=@Point(7 8)\n"
        "style=@ByteArray(Fusion)\nfont=@Invalid()\nfixedFont=@String(Mono)\nGUIEffects=@ByteArray(general)\n");
    row("malformed typed values",
        "[Qt]\na=@Rect(1 2)\nb=@Size(1 2 3)\nc=@Point)\nd=@Foo(x)\ne=@\nstyle=@ByteArray(\nfont=@Rect(1 2) 3 4)\n");
    row("escaped at signs", "[Qt]\na=@@x\nb=@@\nc=@@@Rect(1 2 3 4)\nd=x, @@y\ne=@@y, @Rect(1 2 3 4)\nstyle=@x\n");
    row("typed entries in lists", "[Qt]\na=x, @Rect(1 2 3 4)\nb=@ByteArray(y), z\nc=@Invalid(), q\nGUIEffects=general, @x\n");
    // % takes two hexadecimal digits and %U four, so %66ont is font and %U0073tyle is style. The
    // row needs its own keys because broken escapes stay in the name, as in "a%" and "b%4",
    // whereas "%+4" is asked for as the character with code 4.
    row("percent-encoded keys", "[Qt]\n%66ont=\"DejaVu Sans,9\"\n%U0073tyle=Fusion\na%=1\nb%4=2\nc%zz=3\nd%+4=4\ne%-1=5\n"
        "%61=6\n%U0062=7\n%63%=8\n%U00=9\n",
        QByteArray(), {QStringLiteral("Qt/a"), QStringLiteral("Qt/b"), QStringLiteral("Qt/c"), QStringLiteral("Qt/a%"),
                       QStringLiteral("Qt/b%4"), QStringLiteral("Qt/c%zz"), QStringLiteral("Qt/d\x04"),
                       QStringLiteral("Qt/c%")});
    // 51 and 74 are the codes of Q and t, so these are the sections [Qt] and [Qt/tablet].
    row("percent-encoded sections", "[%51t]\nstyle=Fusion\n[Q%74/tablet]\nstartDragTime=5\n");
    row("sub-keys with a backslash", "[Qt]\ntablet\\startDragTime=1\nfileDialog\\useNative=false\nglobalStrut\\width=3\n"
        "Palette\\\\active=#ff0000\nPalette//inactive=#00ff00\n");
    // startDragTime is reachable in two ways, as a sub-key in [Qt] and as a key in [Qt/tablet],
    // with different values; the readers must prefer the same one.
    row("sub-keys and sub-sections", "[Qt]\ntablet\\startDragTime=1\n[Qt/tablet]\nstartDragTime=2\n"
        "[Qt\\fileDialog]\nuseNative=false\n");
    row("a sub-section hides its parent's sub-keys",
        "[Qt]\ntablet\\startDragTime=1\ntablet\\mouseDoubleClickDistance=4\n[Qt/tablet]\nstartDragDistance=2\n"
        "[Qt/tablet/a]\nx=3\n");
    row("duplicated keys", "[Qt]\nstyle=Windows\nstyle=Fusion\nfont=\"a,1\"\nfont=b\n");
    row("duplicated sections", "[Qt]\nstyle=Windows\nfont=x\n[Other]\nstyle=y\n[Qt]\nstyle=Fusion\n[qt]\nfont=z\n");
    // In this format [General] stands for keys without a group, and a group really named General
    // is written [%General]. So the list asks for "style" alone as well as for "General/a".
    row("keys outside any section", "style=Windows\nQt\\font=x\n[General]\nQt\\style=y\n[%General]\na=1\n[Qt]\na=2\n",
        QByteArray(), {QStringLiteral("Qt/a"), QStringLiteral("style"), QStringLiteral("Qt/style"), QStringLiteral("Qt/font"),
                       QStringLiteral("General/a")});
    row("odd sections", "[ Qt ]\nstyle=Fusion\n[Qt\nfont=x\n[Qt]junk\nGUIEffects=general\n[]\na=1\n[Qt]]\nb=2\n");
    row("lines without a value", "[Qt]\nstyle\n=Fusion\nfont==x\n\"a=b\"=c\nGUIEffects\n");
    row("equals sign in quotes", "[Qt]\n\"style=x\"=y\nfont=\"a=b\"\n");
    row("UTF-8", "[Qt]\nstyle=caf\xc3\xa9\nfont=\"Noto Sans \xe4\xb8\xad\xe6\x96\x87,10\"\na=\xff\xfe\n");
    row("UTF-8 with a byte-order mark", "\xef\xbb\xbf[Qt]\nstyle=caf\xc3\xa9\nfont=\"x\xc3\",\xef\xbb\xbfy\na=\xff\n");
    row("byte-order marks after plain text",
        "\xef\xbb\xbf[Qt]\nstyle=x,\xef\xbb\xbfy\nfont=\"a\"\xef\xbb\xbf\na=\xef\xbb\xbfz\nb=q\\t\xef\xbb\xbfr\n"
        "c=p\xc3,\xa9q\nd=\"\xef\xbb\xbf\",s\ne=plain,caf\xc3\xa9, \xef\xbb\xbf\n");
    // The encoding is settled for each file separately: a mark in the system-wide file must not
    // change how the user's file is decoded.
    row("byte-order mark in the system file only", "[Qt]\nstyle=caf\xc3\xa9\n", "\xef\xbb\xbf[Qt]\nfont=\xc3\xa9\n");
    row("byte-order mark not at the start", "\n\xef\xbb\xbf[Qt]\nstyle=caf\xc3\xa9\n[Qt]\nfont=x\n");
    row("CRLF", "[Qt]\r\nstyle=Fusion\r\nfont=\"DejaVu Sans,9\"\r\n[Qt/tablet]\r\nstartDragTime=5\r\n\r\n");
    row("CR only", "[Qt]\rstyle=Fusion\rGUIEffects=general, fademenu\r");
    static const char nulBytes[] = "[Qt]\nstyle=Fu\0sion\nfont=x\n[Q\0t]\na=1\n";
    // The length is passed because a QByteArray made from the pointer alone would end at the first
    // NUL. The one subtracted is the terminator the compiler adds.
    row("NUL bytes", QByteArray(nulBytes, sizeof nulBytes - 1));
    row("user file wins, system file fills", "[Qt]\nstyle=Windows\n[Qt/tablet]\nstartDragTime=1\n",
        "[Qt]\nstyle=Fusion\nfont=x\ntablet\\startDragDistance=2\n[Qt/tablet]\nmouseDoubleClickDistance=3\n");
    // The null user text means no user file in the toolkit comparison. For the theme comparison in
    // the same test it becomes an empty file.
    row("system file only", QByteArray(), "[Qt]\nstyle=Fusion\nGUIEffects=general\n");
    row("no trailing line end", "[Qt]\nstyle=Fusion");
    row("numbers", "[Qt]\ndoubleClickInterval= 250 \ncursorFlashTime=0x10\nwheelScrollLines=+3\n"
        "globalStrut\\width=1e3\nglobalStrut\\height=99999999999\n[Qt/fileDialog]\nuseNative=0\n");
    // The two files disagree, so the row shows that the user's "False" is both found first and
    // understood in spite of its capital.
    row("booleans", "[Qt/fileDialog]\nuseNative=False\n", "[Qt/fileDialog]\nuseNative=true\n");
    // Qt 6 trims all ASCII white space around a key and drops a byte-order
    // mark in front of one; Qt 5 does neither.
    row("form feed after a key", "[Qt]\nstyle\f=Windows\n");
    row("vertical tab before a key", "[Qt]\n\vstyle=Windows\n");
    row("byte-order mark in front of a key", "[Qt]\n\xef\xbb\xbfstyle=Windows\n");
    // Qt 5 decodes "%-1" as a code unit, Qt 6 keeps it; either way the later
    // section sorts after [Qt] and before the key, and the look-up stops there.
    row("a later section with a negative escape", "[Qt]\nstyle=Windows\n[Qt/P%-1]\n");
    // The order of the keys is the test. [Qt/b] sorts between [Qt] and the key style and hides it,
    // until the look-up of Qt/b/z has read that section; so Qt/style is asked for before and
    // after.
    row("look-up stops at a section between the group and the key",
        "[Qt]\nstyle=Windows\nfont=x\n[Qt/b]\nz=1\n", QByteArray(),
        {QStringLiteral("Qt/style"), QStringLiteral("Qt/b/z"), QStringLiteral("Qt/style"), QStringLiteral("Qt/font")});
    // The characters are chosen around the slash and the letters: '!' sorts before '/', so "A/c!"
    // comes before what lies in [A/c], and '_' sorts after 'Z' but before 'c'. Comparing without
    // the slash or without regard to case would pick other sections.
    row("sections compare code unit by code unit, with the slash",
        "[A]\nc!=1\nX=2\n_=3\n[A/c]\nz=1\n[A/Z]\n[B]\nX=4\n[B/a]\n", QByteArray(),
        {QStringLiteral("A/c!"), QStringLiteral("A/_"), QStringLiteral("A/X"), QStringLiteral("B/X")});
    // Qt/font is asked for before and after Qt/q, as reading [Qt] in between could change the
    // answer.
    row("keys outside sections reach only keys without a slash",
        "Qt\\font=x\nstyle=W\n[H]\n[Qt]\nq=1\n", QByteArray(),
        {QStringLiteral("Qt/font"), QStringLiteral("style"), QStringLiteral("Qt/font"), QStringLiteral("Qt/q"),
         QStringLiteral("Qt/font")});
    row("a group named General", "[%general]\nb=2\n[%General/x]\na=1\n[GENERAL]\nf=6\n", QByteArray(),
        {QStringLiteral("general/b"), QStringLiteral("%General/x/a"), QStringLiteral("f")});
    row("escapes around blanks", "[Qt]\na=a \\x20\t \nb=\\x20 b\nc=\"a\" x \nd=a\"\" \ne=x\\y \\x\n");
    row("typed values with stray parentheses", "[Qt]\na=@String(x))\nb=@Point(1 2)x\nc=@Rect(1.5 2 3 4)\n"
        "d=@ByteArray(a,b)\ne=x, @\nstyle=\"@ByteArray(a,b)\"\n");
    // The literal is split in front of the a because C++ would otherwise read it as one more digit
    // of the escape \xbf.
    row("byte-order mark in front of the first key", "\xef\xbb\xbf=1\nstyle=x\n\xef\xbb\xbf\xef\xbb\xbf" "a=2\n", QByteArray(),
        {QStringLiteral("\u00ef\u00bb\u00bf"), QStringLiteral("\ufeffa"), QStringLiteral("style")});
    row("no-break space in a percent escape", "[Qt]\n%a\xa0\xc3=1\n%20a=2\n", QByteArray(),
        {QStringLiteral("Qt/%a\u00a0\u00c3"), QStringLiteral("Qt/%a\u00a0"), QStringLiteral("Qt/\n\u00c3"),
         QStringLiteral("Qt/ a")});
    // e2 82 is the beginning of a three-byte character and c3 of a two-byte one. The comma behind
    // them shows whether decoding stops at the same place in both readers.
    row("UTF-8 cut by a comma in quotes", "[Qt]\na=\"\xe2\x82,x\"\nb=\"\xc3,x\"\nc=\xe2\x82 \\\"\"\xe2\x82,\n");
    row("typed values with parentheses among the numbers", "[Qt]\na=@Size())\nb=@Size(1)2)\nc=@Rect(5 6)7)8)\n"
        "d=@Point(1)(2)\ne=@Size(1 2)3)\nstyle=@Size())\n");
    row("byte-order mark in front of [General]", "[\xef\xbb\xbfGeneral]\nb=1\n[Qt]\nstyle=x\n", QByteArray(),
        {QStringLiteral("b"), QStringLiteral("General/b"), QStringLiteral("\ufeffGeneral/b"), QStringLiteral("Qt/style")});
    // The same kind of cut, this time with a quote, an escape, a comma or a blank directly after
    // the first byte of a character.
    row("UTF-8 cut by quotes, escapes and commas", "[Qt]\na=\xc3\"zy\"\nb=\xc3\\tzy\nc=\xc3,zy\nd=\xc3 zy\ne=x,\xef\xbb\xbfy\n"
        "style=\\t\xef\xbb\xbfy\n");
}

void tst_Settings::syntaxAgreesWithQSettings()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, system);
    QFETCH(QStringList, keys);
    // isNull() and not isEmpty(): an empty text is written as an empty file, a null one as no
    // file.
    const QByteArray difference = toolkitDifference(user.isNull() ? nullptr : &user, system.isNull() ? nullptr : &system, keys);
    QVERIFY2(difference.isEmpty(), difference.constData());
    // The same text once more as a single file opened by path, without a system-wide file that
    // could fill a gap.
    const QByteArray themeDifference = themeFileDifference(user);
    QVERIFY2(themeDifference.isEmpty(), themeDifference.constData());
}

void tst_Settings::fileStatuses_data()
{
    QTest::addColumn<QString>("kind");
    // The state travels as an int, which spares registering the enumeration as a type for the test
    // table.
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("size");
    // The text written for this row has 13 bytes: 5 for "[Qt]" and 8 for "style=y", line ends
    // included.
    QTest::newRow("regular") << QStringLiteral("regular") << int(SettingsFile::FileState::Read) << qint64(13);
    QTest::newRow("empty") << QStringLiteral("empty") << int(SettingsFile::FileState::Read) << qint64(0);
    // A file that is not there has the size -1, which tells it from an empty one with 0.
    QTest::newRow("missing") << QStringLiteral("missing") << int(SettingsFile::FileState::Missing) << qint64(-1);
    QTest::newRow("missing directory") << QStringLiteral("missing directory") << int(SettingsFile::FileState::Missing)
                                       << qint64(-1);
    // -2 is no size but tells the test not to compare it, because what a directory reports depends
    // on the file system.
    QTest::newRow("directory") << QStringLiteral("directory") << int(SettingsFile::FileState::NotRegular) << qint64(-2);
    QTest::newRow("FIFO") << QStringLiteral("fifo") << int(SettingsFile::FileState::NotRegular) << qint64(0);
    QTest::newRow("device") << QStringLiteral("device") << int(SettingsFile::FileState::NotRegular) << qint64(0);
    QTest::newRow("too large") << QStringLiteral("large") << int(SettingsFile::FileState::TooLarge)
                               << SettingsFile::maximumFileSize + 1;
    // The size is known although the contents are not, as asking for it needs no permission to
    // read the file.
    QTest::newRow("unreadable") << QStringLiteral("unreadable") << int(SettingsFile::FileState::Unreadable) << qint64(13);
}

void tst_Settings::fileStatuses()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(qint64, size);
    if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
        QSKIP("root reads files whatever their permissions");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The second file is a good one in all rows and holds another style than the first, so the
    // value found tells which file answered.
    const QString other = dir.filePath(QStringLiteral("other.conf"));
    QVERIFY(writeWithNewTime(other, "[Qt]\nstyle=x\n"));
    QString path = dir.filePath(QStringLiteral("file.conf"));
    if (kind == QLatin1String("regular") || kind == QLatin1String("unreadable")) {
        QVERIFY(writeWithNewTime(path, "[Qt]\nstyle=y\n"));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeWithNewTime(path, QByteArray()));
    } else if (kind == QLatin1String("missing directory")) {
        path = dir.filePath(QStringLiteral("none/file.conf"));
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("large")) {
        // A file of nothing but semicolons, one byte over the limit.
        QVERIFY(writeWithNewTime(path, QByteArray(int(SettingsFile::maximumFileSize) + 1, ';')));
    }
    if (kind == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));

    // The paths are given in order of precedence, the file in question first.
    const SettingsFile file(QStringList{path, other});
    const QVector<SettingsFile::FileStatus> statuses = file.fileStatuses();
    // A path has its status even when there was nothing to read, in the order in which the paths
    // were given.
    QCOMPARE(statuses.size(), 2);
    QCOMPARE(statuses.at(0).path, path);
    QCOMPARE(int(statuses.at(0).state), state);
    if (size != -2)
        QCOMPARE(statuses.at(0).size, size);
    // Of these kinds only the unreadable file has an error code. A missing file reports 0, since
    // being absent is a state here and not an error.
    QCOMPARE(statuses.at(0).error, kind == QLatin1String("unreadable") ? EACCES : 0);
    QCOMPARE(statuses.at(1).path, other);
    QCOMPARE(int(statuses.at(1).state), int(SettingsFile::FileState::Read));
    // Whatever the first file is, the second still answers.
    const QString expected = state == int(SettingsFile::FileState::Read) && size > 0 ? QStringLiteral("y") : QStringLiteral("x");
    // An empty first file counts as read but has no style, so it gives x just like a missing one.
    // The regular file is the one case that gives y.
    QCOMPARE(file.value(QStringLiteral("Qt/style")).toString(), expected);
}

void tst_Settings::keyOrigins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString user = dir.filePath(QStringLiteral("user.conf"));
    const QString system = dir.filePath(QStringLiteral("system.conf"));
    const QString third = dir.filePath(QStringLiteral("third.conf"));
    const QByteArray serialised = "@Variant(\\0\\0\\0G\\x10\\0\\0\\0)";
    QVERIFY(writeWithNewTime(user, "; user\n[Qt]\nstyle=Windows\nfont=" + serialised + "\n\n  tablet\\startDragTime=5\n"
                                   "[Qt/b]\nz=1\n"));
    QVERIFY(writeWithNewTime(system, "[Qt]\r\nfont=x\r\nGUIEffects=general, " + serialised + "\r\nq=2\r\n"));
    QVERIFY(writeWithNewTime(third, "[Qt]\nGUIEffects=fademenu\n"));
    // Earlier paths win, so the third file answers just for what the first two lack or have
    // refused.
    SettingsFile file(QStringList{user, system, third});

    // Asking where a key comes from reads nothing: reading [Qt/b] for
    // "Qt/b/y" would let "Qt/style" reach the user's [Qt], which [Qt/b]
    // stands in front of until then.
    const SettingsFile::KeyOrigin none = file.origin(QStringLiteral("Qt/b/y"));
    QVERIFY(none.path.isEmpty());
    // Lines count from 1, so 0 stands for a key that was found nowhere.
    QCOMPARE(none.line, 0);
    QVERIFY(none.passedOver.isEmpty());
    QVERIFY(file.origin(QStringLiteral("Qt/style")).path.isEmpty());
    QCOMPARE(file.value(QStringLiteral("Qt/style")), QVariant());
    // This look-up reads [Qt/b] and so opens the way to [Qt]. It has to come before the checks
    // below, which expect style to be found.
    QCOMPARE(file.value(QStringLiteral("Qt/b/z")).toString(), QStringLiteral("1"));

    // From here on the keys are given without "Qt/", by origin() as well as by value().
    file.beginGroup(QStringLiteral("Qt"));
    const SettingsFile::KeyOrigin style = file.origin(QStringLiteral("style"));
    QCOMPARE(style.path, user);
    QCOMPARE(style.line, 3);
    QVERIFY(style.passedOver.isEmpty());
    const SettingsFile::KeyOrigin drag = file.origin(QStringLiteral("tablet/startDragTime"));
    QCOMPARE(drag.path, user);
    QCOMPARE(drag.line, 6);
    const SettingsFile::KeyOrigin font = file.origin(QStringLiteral("font"));
    QCOMPARE(font.path, system);
    QCOMPARE(font.line, 2);
    // The user's font is a refused value, so the search goes on to the next file and names the one
    // it passed over.
    QCOMPARE(font.passedOver, QStringList{user});
    const SettingsFile::KeyOrigin effects = file.origin(QStringLiteral("GUIEffects"));
    QCOMPARE(effects.path, third);
    QCOMPARE(effects.line, 2);
    // One serialised entry makes the whole list in the system-wide file count as absent. The
    // user's file is not named here, because it has no such key and so nothing to pass over.
    QCOMPARE(effects.passedOver, QStringList{system});
    // The values must come from the files that origin() named, so the two look-ups cannot drift
    // apart.
    QCOMPARE(file.value(QStringLiteral("style")).toString(), QStringLiteral("Windows"));
    QCOMPARE(file.value(QStringLiteral("font")).toString(), QStringLiteral("x"));
    QCOMPARE(file.value(QStringLiteral("GUIEffects")).toString(), QStringLiteral("fademenu"));
    QCOMPARE(file.value(QStringLiteral("q")).toString(), QStringLiteral("2"));
    file.endGroup();
    QCOMPARE(file.fileStatuses().size(), 3);
}

// The generated code is included below because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
