// The theme's rules as plain functions, one table each: no theme object, no
// settings files, no X server and no screen.

#include "palettefromscratch.h"
#include "testenvironment.h"
#include "testqt.h"
#include "themerules.h"

#include <QtTest>
#include <qpa/qplatformtheme.h>

#include <limits>

namespace {

// Builds a list of count opaque "#rrggbb" names that depend only on count and seed, so two calls
// with the same arguments agree. The three channels step by 7, 11 and 13 and wrap at 256, which
// keeps them in range for long lists and large seeds. With seed 1 the first two entries are (1, 1,
// 1), "#010101", and (8, 12, 14), "#080c0e".
QStringList colorList(int count, int seed)
{
    QStringList colors;
    for (int i = 0; i < count; ++i)
        colors << QColor((seed + 7 * i) % 256, (seed + 11 * i) % 256, (seed + 13 * i) % 256).name();
    return colors;
}

using PaletteLists = QVector<QStringList>;

// The palette of the lists, with nothing of use offered for reuse.
QPalette paletteOf(const QStringList &active, const QStringList &inactive, const QStringList &disabled)
{
    // The default-constructed QPalette fills the reuse argument, so the tests that go through here
    // look at how the lists are turned into colours. Reuse has its own test in reusedPalette().
    return ThemeRules::palette(active, inactive, disabled, QPalette());
}

} // namespace

// QTest columns carry their values through Qt's meta-type system, and this declares the type that
// the "lists" column of reusedPalette_data() uses. The macro specialises a Qt template, so it has
// to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PaletteLists)

class tst_ThemeRulesPure : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls a static initMain() before it creates the application object. Environment
    // changes have to be made this early, because Qt reads much of its environment while the
    // application starts.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    // Qt Test pairs slots by name: for a test x() it first runs x_data() to fill the table, then
    // calls x() once per row. A renamed test therefore needs its _data slot renamed with it, and
    // both must stay private slots to be found.
    void sessionSuffix_data();
    void sessionSuffix();
    void mobileSession_data();
    void mobileSession();
    void desktopSuffix_data();
    void desktopSuffix();
    void uiEffects_data();
    void uiEffects();
    void globalStrut_data();
    void globalStrut();
    void scaledToDpi_data();
    void scaledToDpi();
    void tabletStyle_data();
    void tabletStyle();
    void smallFont_data();
    void smallFont();
    void parsedFont_data();
    void parsedFont();
    void palette_data();
    void palette();
    void paletteMarksEveryRoleSet();
    void reusedPalette_data();
    void reusedPalette();
    void applicationDirectory_data();
    void applicationDirectory();
    void textWithCommas_data();
    void textWithCommas();
    void boundedFont_data();
    void boundedFont();
    void boundedIconSize_data();
    void boundedIconSize();
    void iconThemeIndexFiles_data();
    void iconThemeIndexFiles();
    void iconThemeAnswer_data();
    void iconThemeAnswer();
};

// A session name counts when it begins with "zel-" in either case and holds no path separator. The
// result is then a dot and the whole name in small letters, so "Zel-Desk" gives ".zel-desk". Names
// that fail the rule give an empty suffix.
void tst_ThemeRulesPure::sessionSuffix_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("unset") << QByteArray() << QString();
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("mobile") << QByteArray("zel-mobile") << QStringLiteral(".zel-mobile");
    QTest::newRow("mobile in capitals") << QByteArray("ZEL-MOBILE") << QStringLiteral(".zel-mobile");
    QTest::newRow("mixed case") << QByteArray("Zel-Desk") << QStringLiteral(".zel-desk");
    // Nothing is required to follow the hyphen, so the prefix by itself still yields a suffix.
    QTest::newRow("prefix alone") << QByteArray("zel-") << QStringLiteral(".zel-");
    QTest::newRow("without the hyphen") << QByteArray("zelmobile") << QString();
    QTest::newRow("other desktop") << QByteArray("plasma") << QString();
    QTest::newRow("prefix not at the start") << QByteArray(" zel-mobile") << QString();
    // A separator rejects the name as a whole. The part before it is not kept, so "zel-mobile/"
    // gives an empty suffix and not ".zel-mobile".
    QTest::newRow("leaves the directory") << QByteArray("zel-/../../x") << QString();
    QTest::newRow("separator at the end") << QByteArray("zel-mobile/") << QString();
    // Only ASCII letters are lowered: Latin-1 lowering would turn the UTF-8
    // of "É" (C3 89) into E3 89.
    QTest::newRow("non-ASCII") << QByteArray("zel-\xc3\xa9") << QString::fromLocal8Bit("zel-\xc3\xa9").prepend(QLatin1Char('.'));
    // Only the prefix changes here: "ZEL-" becomes "zel-", while the bytes C3 89 stay as they are.
    // The expected text is decoded with fromLocal8Bit(), so it follows the encoding the test runs
    // under.
    QTest::newRow("non-ASCII in capitals") << QByteArray("ZEL-\xc3\x89") << QString::fromLocal8Bit("zel-\xc3\x89").prepend(QLatin1Char('.'));
}

void tst_ThemeRulesPure::sessionSuffix()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, suffix);
    // QString compares a null and an empty string as equal, so the rows that expect QString() do
    // not settle which of the two is returned.
    QCOMPARE(ThemeRules::sessionSuffix(session), suffix);
}

// The whole name has to match "zel-mobile", with case ignored. Unlike the suffix rule, sharing the
// beginning is not enough: one more character, be it a digit or a space, makes the answer false.
void tst_ThemeRulesPure::mobileSession_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("mobile");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("mobile") << QByteArray("zel-mobile") << true;
    QTest::newRow("mobile in capitals") << QByteArray("ZEL-Mobile") << true;
    QTest::newRow("desktop session") << QByteArray("zel-desk") << false;
    QTest::newRow("longer name") << QByteArray("zel-mobile2") << false;
    QTest::newRow("trailing space") << QByteArray("zel-mobile ") << false;
    QTest::newRow("without the hyphen") << QByteArray("zelmobile") << false;
}

void tst_ThemeRulesPure::mobileSession()
{
    QFETCH(QByteArray, session);
    QFETCH(bool, mobile);
    QCOMPARE(ThemeRules::isMobileSession(session), mobile);
}

// One ".desktop" is cut from the end, with case respected, and other names come back unchanged.
// The cut is not repeated: "editor.desktop.desktop" becomes "editor.desktop", not "editor".
void tst_ThemeRulesPure::desktopSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    QTest::newRow("with the suffix") << QStringLiteral("org.zel.Editor.desktop") << QStringLiteral("org.zel.Editor");
    QTest::newRow("without the suffix") << QStringLiteral("org.zel.Editor") << QStringLiteral("org.zel.Editor");
    QTest::newRow("suffix in capitals") << QStringLiteral("editor.DESKTOP") << QStringLiteral("editor.DESKTOP");
    QTest::newRow("suffix inside") << QStringLiteral("editor.desktop.old") << QStringLiteral("editor.desktop.old");
    QTest::newRow("suffix twice") << QStringLiteral("editor.desktop.desktop") << QStringLiteral("editor.desktop");
    // A name made of the suffix alone leaves an empty tag, so a caller can get empty text from
    // input that was not empty.
    QTest::newRow("suffix alone") << QStringLiteral(".desktop") << QString();
    QTest::newRow("without a dot") << QStringLiteral("editordesktop") << QStringLiteral("editordesktop");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("non-Latin") << QStringLiteral(u"\u0440\u0435\u0434.desktop") << QStringLiteral(u"\u0440\u0435\u0434");
}

void tst_ThemeRulesPure::desktopSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QCOMPARE(ThemeRules::withoutDesktopSuffix(name), tag);
}

// Each known word sets one bit of QPlatformTheme's UI effect flags, and words outside the table
// add nothing. The match is exact, so a capital letter or a leading space turns a known word into
// an unknown one.
void tst_ThemeRulesPure::uiEffects_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("bits");
    QTest::newRow("none") << QStringList() << 0;
    QTest::newRow("general") << QStringList{QStringLiteral("general")} << int(QPlatformTheme::GeneralUiEffect);
    // From here on the expected bits are written as numbers, which pins the values themselves. A
    // word mapped to the wrong enumerator would show up at once.
    QTest::newRow("animatemenu") << QStringList{QStringLiteral("animatemenu")} << 0x02;
    QTest::newRow("fademenu") << QStringList{QStringLiteral("fademenu")} << 0x04;
    QTest::newRow("animatecombo") << QStringList{QStringLiteral("animatecombo")} << 0x08;
    QTest::newRow("animatetooltip") << QStringList{QStringLiteral("animatetooltip")} << 0x10;
    QTest::newRow("fadetooltip") << QStringList{QStringLiteral("fadetooltip")} << 0x20;
    QTest::newRow("animatetoolbox") << QStringList{QStringLiteral("animatetoolbox")} << 0x40;
    // The words stand in the reverse of their bit order to show that order does not matter: 0x01 +
    // 0x02 + 0x04 + 0x08 + 0x10 + 0x20 + 0x40 = 0x7f.
    QTest::newRow("all seven")
        << QStringList{QStringLiteral("animatetoolbox"), QStringLiteral("fadetooltip"), QStringLiteral("animatetooltip"),
                       QStringLiteral("animatecombo"), QStringLiteral("fademenu"), QStringLiteral("animatemenu"),
                       QStringLiteral("general")}
        << 0x7f;
    // Bits have to be combined with OR, not added. Adding 0x04 twice would give 0x08, which is the
    // bit of "animatecombo".
    QTest::newRow("twice") << QStringList{QStringLiteral("fademenu"), QStringLiteral("fademenu")} << 0x04;
    QTest::newRow("capitalised") << QStringList{QStringLiteral("General")} << 0;
    QTest::newRow("with a space") << QStringList{QStringLiteral(" general")} << 0;
    // Qt has a hover effect flag as well, but no word in the settings reaches it, so 0x7f is the
    // highest value the words can produce.
    QTest::newRow("hover is no word") << QStringList{QStringLiteral("hover"), QStringLiteral("hovereffect")} << 0;
    QTest::newRow("unknown beside known") << QStringList{QStringLiteral("sparkle"), QStringLiteral("fadetooltip")}
                                          << 0x20;
}

void tst_ThemeRulesPure::uiEffects()
{
    QFETCH(QStringList, words);
    QFETCH(int, bits);
    QCOMPARE(ThemeRules::uiEffects(words), bits);
}

// Two rules apply in turn. If either side is negative, the whole strut becomes 0 x 0, and
// otherwise each side is capped at 1024 by itself. So (-1, 20) gives (0, 0) and not (0, 20), while
// (100000, 1025) gives (1024, 1024).
void tst_ThemeRulesPure::globalStrut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("strut");
    QTest::newRow("none") << 0 << 0 << QSize(0, 0);
    QTest::newRow("both") << 10 << 20 << QSize(10, 20);
    QTest::newRow("width only") << 10 << 0 << QSize(10, 0);
    QTest::newRow("negative width") << -1 << 20 << QSize(0, 0);
    QTest::newRow("negative height") << 20 << -1 << QSize(0, 0);
    QTest::newRow("both negative") << -5 << -5 << QSize(0, 0);
    QTest::newRow("at the bound") << 1024 << 1024 << QSize(1024, 1024);
    QTest::newRow("beyond the bound") << 100000 << 1025 << QSize(1024, 1024);
    // The cap on one side leaves the other alone. The extreme values of int here and in the next
    // row also guard against arithmetic that overflows before the bound is applied.
    QTest::newRow("largest") << std::numeric_limits<int>::max() << 1 << QSize(1024, 1);
    QTest::newRow("smallest") << std::numeric_limits<int>::min() << 1 << QSize(0, 0);
}

void tst_ThemeRulesPure::globalStrut()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, strut);
    QCOMPARE(ThemeRules::globalStrut(width, height), strut);
}

// The distance is multiplied by dpi / 96 and cut toward zero, so 96 dpi leaves it as it is and 24
// at 144 dpi becomes 24 * 1.5 = 36. A dpi that is zero, negative, infinite or not a number leaves
// the distance unscaled, and results outside int are held at its limits.
void tst_ThemeRulesPure::scaledToDpi_data()
{
    constexpr int largest = std::numeric_limits<int>::max();
    constexpr int smallest = std::numeric_limits<int>::min();
    QTest::addColumn<int>("distance");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("scaled");
    QTest::newRow("96 dpi") << 24 << 96.0 << 24;
    QTest::newRow("144 dpi, drag distance") << 24 << 144.0 << 36;
    QTest::newRow("144 dpi, double-click distance") << 32 << 144.0 << 48;
    QTest::newRow("72 dpi") << 24 << 72.0 << 18;
    // What Xvfb's whole millimetres give for 144 dpi: truncated, not rounded.
    QTest::newRow("just below 144 dpi") << 24 << 143.99999999999997 << 35;
    // -25 * 1.5 is -37.5. Cutting toward zero gives -37, while rounding down would give -38.
    QTest::newRow("negative, toward zero") << -25 << 144.0 << -37;
    QTest::newRow("zero distance") << 0 << 144.0 << 0;
    QTest::newRow("zero dpi") << 24 << 0.0 << 24;
    QTest::newRow("negative dpi") << 24 << -96.0 << 24;
    // Infinity and NaN have to be caught before the conversion to int, since converting a value
    // that int cannot hold is undefined in C++. NaN also fails ordinary comparisons, so a test
    // such as dpi <= 0 would let it through.
    QTest::newRow("infinite dpi") << 24 << qreal(qInf()) << 24;
    QTest::newRow("undefined dpi") << 24 << qreal(qQNaN()) << 24;
    // Doubling either limit leaves the range of int, so the result has to be clamped while it is
    // still floating point. The expected values are the limits themselves.
    QTest::newRow("largest setting, high dpi") << largest << 192.0 << largest;
    QTest::newRow("smallest setting, high dpi") << smallest << 192.0 << smallest;
    // The largest int is odd, so its half ends in .5. Cutting that gives 1073741823, the same as
    // the integer division in the expected value.
    QTest::newRow("largest setting, low dpi") << largest << 48.0 << largest / 2;
}

void tst_ThemeRulesPure::scaledToDpi()
{
    QFETCH(int, distance);
    QFETCH(qreal, dpi);
    QFETCH(int, scaled);
    QCOMPARE(ThemeRules::scaledToDpi(distance, dpi), scaled);
}

// The answer is true when either string contains "tablet" in any mix of case, at any position. The
// letters must be adjacent, so "Tab let" and "Tab-let" do not count.
void tst_ThemeRulesPure::tabletStyle_data()
{
    QTest::addColumn<QString>("styleOverride");
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<bool>("tablet");
    QTest::newRow("neither") << QString() << QStringLiteral("ZelPlastique") << false;
    QTest::newRow("style name") << QString() << QStringLiteral("ZelTablet") << true;
    QTest::newRow("style name in small letters") << QString() << QStringLiteral("zeltablet") << true;
    QTest::newRow("override") << QStringLiteral("tablet") << QStringLiteral("Fusion") << true;
    QTest::newRow("override inside a name") << QStringLiteral("MyTABLETStyle") << QString() << true;
    // An override that lacks the word does not cancel a style name that has it. Here the true
    // answer comes from "Tablet" alone.
    QTest::newRow("override wins over name") << QStringLiteral("Fusion") << QStringLiteral("Tablet") << true;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("split word") << QStringLiteral("Tab let") << QStringLiteral("Tab-let") << false;
}

void tst_ThemeRulesPure::tabletStyle()
{
    QFETCH(QString, styleOverride);
    QFETCH(QString, styleName);
    QFETCH(bool, tablet);
    QCOMPARE(ThemeRules::isTabletStyle(styleOverride, styleName), tablet);
}

// The size in points is lowered to 8 when it is larger and is never raised, so 10 gives 8 and 6
// stays 6. A QFont keeps its size in one unit and reports -1 for the other, which is why each row
// expects one -1.
void tst_ThemeRulesPure::smallFont_data()
{
    QTest::addColumn<QFont>("systemFont");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("larger") << QFont(QStringLiteral("Verdana"), 10) << 8 << -1;
    QTest::newRow("exactly 8") << QFont(QStringLiteral("Verdana"), 8) << 8 << -1;
    QTest::newRow("smaller") << QFont(QStringLiteral("Verdana"), 6) << 6 << -1;
    QFont pixels(QStringLiteral("Verdana"));
    pixels.setPixelSize(20);
    // A font sized in pixels reports -1 points, which is below 8. It has to come back with its 20
    // pixels, not with a point size put in their place.
    QTest::newRow("in pixels") << pixels << -1 << 20;
}

void tst_ThemeRulesPure::smallFont()
{
    QFETCH(QFont, systemFont);
    QFETCH(int, pointSize);
    QFETCH(int, pixelSize);
    const QFont small = ThemeRules::smallFont(systemFont);
    QCOMPARE(small.pointSize(), pointSize);
    QCOMPARE(small.pixelSize(), pixelSize);
    // Family, weight and slant must be carried over, so the small font has to start from the
    // system font and not from a new QFont.
    QCOMPARE(small.family(), systemFont.family());
    QCOMPARE(small.weight(), systemFont.weight());
    QCOMPARE(small.italic(), systemFont.italic());
}

// A description is laid over the previous font, so the fields it leaves out keep their earlier
// values. An empty description is different: it drops the previous font and gives the fallback
// family at 10 points without bold.
void tst_ThemeRulesPure::parsedFont_data()
{
    QTest::addColumn<QFont>("previous");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    // The previous font is bold and 14 points, unlike the fallback in both respects, so each row
    // shows whether a value was kept or replaced.
    QFont boldPrevious(QStringLiteral("Previous"), 14);
    boldPrevious.setBold(true);
    QTest::newRow("empty gives the fallback at 10 pt")
        << boldPrevious << QString() << QStringLiteral("Fallback") << 10 << false;
    // The fifth field is the weight, and 50 is Qt's normal weight on this scale. The bold of the
    // previous font is therefore overwritten, whereas the two shorter descriptions below stop
    // before that field and keep it.
    QTest::newRow("whole description")
        << boldPrevious << QStringLiteral("Noto Sans,12,-1,5,50,0,0,0,0,0") << QStringLiteral("Noto Sans") << 12 << false;
    QTest::newRow("family alone keeps the rest")
        << boldPrevious << QStringLiteral("Noto Sans") << QStringLiteral("Noto Sans") << 14 << true;
    QTest::newRow("family and size keep the weight")
        << boldPrevious << QStringLiteral("Noto Sans,9") << QStringLiteral("Noto Sans") << 9 << true;
}

void tst_ThemeRulesPure::parsedFont()
{
    QFETCH(QFont, previous);
    QFETCH(QString, description);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    const QFont font = ThemeRules::parsedFont(previous, description, QStringLiteral("Fallback"));
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
}

// List entries are assigned by position to the colour roles in enum order. The roles after the end
// of a list take the colours that QPalette derives from the button colour (0xdd, 0xdf, 0xe4). The
// same six cases run for each of the three groups.
void tst_ThemeRulesPure::palette_data()
{
    // Entry i is (i, 2i, 3i), so a colour found in a role tells which entry it came from.
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QColor(i, 2 * i, 3 * i).name();
    // WindowText, Button and Light are roles 0, 1 and 2, so three entries end at Light, and
    // Midlight is the first role left to the derived palette.
    const QStringList three{QStringLiteral("#010203"), QStringLiteral("#040506"), QStringLiteral("red")};
    const QPalette derived(QColor(0xdd, 0xdf, 0xe4));

    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QByteArray name = group == QPalette::Active ? "active" : group == QPalette::Inactive ? "inactive"
                                                                                                    : "disabled";
        QTest::addRow("%s, no list", name.constData())
            << int(group) << QStringList() << int(QPalette::Highlight) << derived.color(group, QPalette::Highlight);
        QTest::addRow("%s, first of three", name.constData())
            << int(group) << three << int(QPalette::WindowText) << QColor(0x01, 0x02, 0x03);
        QTest::addRow("%s, colour name", name.constData())
            << int(group) << three << int(QPalette::Light) << QColor(Qt::red);
        QTest::addRow("%s, after the three", name.constData())
            << int(group) << three << int(QPalette::Midlight) << derived.color(group, QPalette::Midlight);
        // The expected (20, 40, 60) is entry 20, so this row relies on QPalette having 21 roles,
        // numbered 0 to 20. Entries 21 to 24 have no role and must be ignored. If NColorRoles
        // changes, the expected colour has to change with it.
        QTest::addRow("%s, last role of many", name.constData())
            << int(group) << many << int(QPalette::NColorRoles - 1) << QColor(20, 40, 60);
        // An entry that names no colour still occupies its role: the role gets an invalid colour
        // and does not fall back to the derived one.
        QTest::addRow("%s, unreadable colour", name.constData())
            << int(group) << QStringList{QStringLiteral("no-such-colour")} << int(QPalette::WindowText) << QColor();
    }
}

void tst_ThemeRulesPure::palette()
{
    QFETCH(int, group);
    QFETCH(QStringList, colors);
    QFETCH(int, role);
    QFETCH(QColor, expected);
    // Only the group under test receives the colours and the other two get empty lists, so a list
    // applied to the wrong group is caught by one of the checks below.
    const QStringList lists[3] = {
        group == QPalette::Active ? colors : QStringList(),
        group == QPalette::Inactive ? colors : QStringList(),
        group == QPalette::Disabled ? colors : QStringList(),
    };
    const QPalette palette = paletteOf(lists[0], lists[1], lists[2]);
    QCOMPARE(palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), expected);
    // color() reports a colour even for a brush that paints nothing, so the style is checked as
    // well. This also holds for the derived roles and for the unreadable colour.
    QCOMPARE(palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)).style(), Qt::SolidPattern);

    // The other groups keep what the button colour gives them.
    const QPalette derived(QColor(0xdd, 0xdf, 0xe4));
    for (const QPalette::ColorGroup other : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (other != group)
            QCOMPARE(palette.color(other, QPalette::ColorRole(role)), derived.color(other, QPalette::ColorRole(role)));
    }
}

// isBrushSet() reads the palette's resolve mask, not its colours. When Qt merges palettes, roles
// that are not marked are taken from the other palette, so a derived colour without its mark could
// be replaced. Both an entirely derived palette and one with a single listed colour are checked.
void tst_ThemeRulesPure::paletteMarksEveryRoleSet()
{
    const QPalette palettes[] = {paletteOf(QStringList(), QStringList(), QStringList()),
                                 paletteOf({QStringLiteral("#000000")}, QStringList(), QStringList())};
    for (const QPalette &palette : palettes) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (int role = 0; role < int(QPalette::NColorRoles); ++role)
                QVERIFY2(palette.isBrushSet(group, QPalette::ColorRole(role)), qPrintable(QString::number(role)));
        }
    }
}

// The rows range from lists that fill each role to no lists at all. Between them lie the cases
// where some roles come from the lists and the rest are derived, where a comparison with an
// offered palette can go wrong.
void tst_ThemeRulesPure::reusedPalette_data()
{
    const QStringList full = colorList(QPalette::NColorRoles, 1);
    const QStringList other = colorList(QPalette::NColorRoles, 90);
    QStringList unreadable = colorList(QPalette::NColorRoles, 5);
    // The two entries that name no colour sit among readable ones, so the list is still full in
    // length though not each entry gives a valid colour.
    unreadable[3] = QStringLiteral("no-such-colour");
    unreadable[7] = QString();
    // With one entry missing, the last role of that group has to come from the derived palette
    // while the roles before it come from the list. A reuse check that compared only the listed
    // entries would miss a difference in that last role.
    const QStringList shortByOne = colorList(QPalette::NColorRoles - 1, 3);

    QTest::addColumn<PaletteLists>("lists");
    QTest::newRow("every role, three groups") << PaletteLists{full, other, full};
    QTest::newRow("more entries than roles") << PaletteLists{colorList(25, 2), colorList(30, 4), colorList(22, 6)};
    QTest::newRow("every role, an unreadable entry") << PaletteLists{unreadable, full, other};
    QTest::newRow("one group short by one") << PaletteLists{full, other, shortByOne};
    QTest::newRow("active only") << PaletteLists{full, QStringList(), QStringList()};
    QTest::newRow("three colours") << PaletteLists{{QStringLiteral("#010203"), QStringLiteral("#040506"),
                                                     QStringLiteral("red")}, QStringList(), QStringList()};
    QTest::newRow("no lists") << PaletteLists{QStringList(), QStringList(), QStringList()};
}

void tst_ThemeRulesPure::reusedPalette()
{
    QFETCH(PaletteLists, lists);
    // The reference palette comes from paletteFromScratch() and not from ThemeRules::palette(), so
    // the function under test is not compared with its own output.
    const QPalette expected = paletteFromScratch(lists[0], lists[1], lists[2]);

    // Whatever palette is offered for reuse, the result is the one made from
    // scratch: every brush, the roles marked as set, the current group.
    // Made afresh on each call, so that one copy can be compared with another.
    const auto offered = [&lists](int kind) {
        switch (kind) {
        case 0:
            return QPalette();
        case 1:
            return QPalette(Qt::darkRed);
        case 2: {
            QPalette otherGroup = paletteFromScratch(colorList(QPalette::NColorRoles, 200), QStringList(), QStringList());
            // The current group is part of the state compared, so if the offered palette were
            // copied and only its brushes replaced, Disabled would show in the result.
            otherGroup.setCurrentColorGroup(QPalette::Disabled);
            TestQt::clearResolveMask(otherGroup);
            return otherGroup;
        }
        default:
            return paletteFromScratch(lists[0], lists[1], lists[2]);
        }
    };
    for (int kind = 0; kind < 4; ++kind) {
        const QPalette held = offered(kind);
        // QPalette's own == looks at the brushes and ignores the resolve mask and the current
        // group, so samePalette() is used in its place. The kind goes into the message because one
        // row covers four offered palettes.
        QVERIFY2(samePalette(ThemeRules::palette(lists[0], lists[1], lists[2], held), expected),
                 qPrintable(QString::number(kind)));
        // A palette that another holder shares (as Qt shares the theme's) is not changed under it.
        QVERIFY(samePalette(held, offered(kind)));
    }
}

// The result is "/usr/share/", the application name and the word joined as they are. The word
// brings its own slashes, so an empty application name leaves two in a row: "/usr/share/" + "" +
// "/icons/" gives "/usr/share//icons/".
void tst_ThemeRulesPure::applicationDirectory_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("directory");
    QTest::newRow("icons") << QStringLiteral("zel-editor") << QStringLiteral("/icons/")
                           << QStringLiteral("/usr/share/zel-editor/icons/");
    QTest::newRow("pics") << QStringLiteral("zel-editor") << QStringLiteral("/pics/")
                          << QStringLiteral("/usr/share/zel-editor/pics/");
    QTest::newRow("no application name") << QString() << QStringLiteral("/icons/") << QStringLiteral("/usr/share//icons/");
}

void tst_ThemeRulesPure::applicationDirectory()
{
    QFETCH(QString, application);
    QFETCH(QString, word);
    QFETCH(QString, directory);
    // QLatin1String only points at characters owned by someone else, so the bytes are kept in a
    // named variable that outlives the call.
    const QByteArray latin1 = word.toLatin1();
    QCOMPARE(ThemeRules::applicationDirectory(application, QLatin1String(latin1.constData(), latin1.size())),
             directory);
}

// QSettings reads an unquoted INI value that contains commas as a list of strings. Joining the
// parts with commas restores the text, which matters for font descriptions because their fields
// are separated by commas.
void tst_ThemeRulesPure::textWithCommas_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("invalid") << QVariant() << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("Fusion")) << QStringLiteral("Fusion");
    QTest::newRow("unquoted font description")
        << QVariant(QStringList{QStringLiteral("DejaVu Serif"), QStringLiteral("14"), QStringLiteral("-1"),
                                QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("0")})
        << QStringLiteral("DejaVu Serif,14,-1,5,50,0");
    QTest::newRow("list of one") << QVariant(QStringList{QStringLiteral("Fusion")}) << QStringLiteral("Fusion");
    QTest::newRow("empty list") << QVariant(QStringList()) << QString();
    // A QVariantList has to be joined like a QStringList, although the variant then holds a
    // different type.
    QTest::newRow("variant list") << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})
                                  << QStringLiteral("a,b");
}

void tst_ThemeRulesPure::textWithCommas()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ThemeRules::textWithCommas(value), text);
}

// Sizes are capped at 256 points or 384 pixels, depending on the unit the font uses, and the unit
// itself is kept. A font in pixels still reports -1 points after the cap, and one in points still
// reports -1 pixels.
void tst_ThemeRulesPure::boundedFont_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<int>("pixelSize");
    QFont points(QStringLiteral("Verdana"));
    points.setPointSizeF(10.5);
    QTest::newRow("ordinary") << points << 10.5 << -1;
    // Streaming a font into a row stores a copy, so the same variable can be changed for the next
    // row without touching those already added.
    points.setPointSizeF(256);
    QTest::newRow("points at the bound") << points << 256.0 << -1;
    points.setPointSizeF(5000);
    QTest::newRow("points beyond the bound") << points << 256.0 << -1;
    QFont pixels(QStringLiteral("Verdana"));
    pixels.setPixelSize(384);
    QTest::newRow("pixels at the bound") << pixels << -1.0 << 384;
    pixels.setPixelSize(100000);
    QTest::newRow("pixels beyond the bound") << pixels << -1.0 << 384;
}

void tst_ThemeRulesPure::boundedFont()
{
    QFETCH(QFont, font);
    QFETCH(qreal, pointSize);
    QFETCH(int, pixelSize);
    const QFont bounded = ThemeRules::boundedFont(font);
    // The size is read with pointSizeF() because pointSize() returns an int and could not show
    // that 10.5 keeps its fraction.
    QCOMPARE(bounded.pointSizeF(), pointSize);
    QCOMPARE(bounded.pixelSize(), pixelSize);
    QCOMPARE(bounded.family(), font.family());
}

// Sizes above 1024 are brought down to 1024 and smaller ones pass unchanged. Zero stays zero and
// is not replaced by a default, so a caller has to be ready for it.
void tst_ThemeRulesPure::boundedIconSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bounded");
    QTest::newRow("default") << 22 << 22;
    QTest::newRow("no number") << 0 << 0;
    QTest::newRow("at the bound") << 1024 << 1024;
    QTest::newRow("beyond the bound") << 100000 << 1024;
    QTest::newRow("largest") << std::numeric_limits<int>::max() << 1024;
}

void tst_ThemeRulesPure::boundedIconSize()
{
    QFETCH(int, size);
    QFETCH(int, bounded);
    QCOMPARE(ThemeRules::boundedIconSize(size), bounded);
}

// One file name is formed for each search path, in the order given, without asking whether the
// file exists. The order has to be kept, since earlier paths come first in an icon lookup.
void tst_ThemeRulesPure::iconThemeIndexFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("searchPaths");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("no paths") << QStringLiteral("velmo") << QStringList() << QStringList();
    QTest::newRow("in order") << QStringLiteral("velmo")
                              << QStringList{QStringLiteral("/home/u/.icons"), QStringLiteral("/usr/share/icons"),
                                             QStringLiteral(":/icons")}
                              << QStringList{QStringLiteral("/home/u/.icons/velmo/index.theme"),
                                             QStringLiteral("/usr/share/icons/velmo/index.theme"),
                                             QStringLiteral(":/icons/velmo/index.theme")};
    QTest::newRow("closing separator") << QStringLiteral("velmo") << QStringList{QStringLiteral("/usr/share/app/icons/")}
                                       << QStringList{QStringLiteral("/usr/share/app/icons/velmo/index.theme")};
    // Only the last separator goes: "/a//" becomes "/a/", and adding "/velmo/index.theme" gives
    // "/a//velmo/index.theme".
    QTest::newRow("one separator dropped") << QStringLiteral("velmo") << QStringList{QStringLiteral("/a//")}
                                           << QStringList{QStringLiteral("/a//velmo/index.theme")};
    // The root path consists of its separator and keeps it, so the result starts with two slashes.
    QTest::newRow("root") << QStringLiteral("velmo") << QStringList{QStringLiteral("/")}
                          << QStringList{QStringLiteral("//velmo/index.theme")};
    // QDir turns an empty path into ".", the current directory, and the rule does the same.
    // Without that the result would start at the root.
    QTest::newRow("empty path") << QStringLiteral("velmo") << QStringList{QString()}
                                << QStringList{QStringLiteral("./velmo/index.theme")};
    QTest::newRow("name kept as it is") << QStringLiteral(" velmo ") << QStringList{QStringLiteral("/i")}
                                        << QStringList{QStringLiteral("/i/ velmo /index.theme")};
}

void tst_ThemeRulesPure::iconThemeIndexFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, searchPaths);
    QFETCH(QStringList, files);
    QCOMPARE(ThemeRules::iconThemeIndexFiles(name, searchPaths), files);
    // As Qt's icon loader forms them.
    QStringList loaderFiles;
    // qAsConst() keeps the range loop from detaching the shared list, which a loop over a
    // non-const Qt container may do.
    for (const QString &path : qAsConst(searchPaths))
        loaderFiles.append(QDir(path).path() + QLatin1Char('/') + name + QLatin1String("/index.theme"));
    // This checks the table itself against what QDir produces. If QDir ever treated these paths
    // differently, this line would fail while the comparison above still passed.
    QCOMPARE(files, loaderFiles);
}

// The name is the answer if at least one index file exists for it, and otherwise the fallback is.
// Two exceptions apply: without a fallback the name is returned even though nothing was found, and
// an empty name stays empty.
void tst_ThemeRulesPure::iconThemeAnswer_data()
{
    const QString velmo = QStringLiteral("zel-velmo-flat");
    const QString hicolor = QStringLiteral("hicolor");
    const QStringList found{QStringLiteral("/usr/share/icons/zel-velmo-flat/index.theme")};
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("answer");
    QTest::newRow("installed") << velmo << found << hicolor << velmo;
    // The number of files found makes no difference, only whether there are some.
    QTest::newRow("installed twice") << velmo << (found + found) << hicolor << velmo;
    QTest::newRow("installed nowhere") << velmo << QStringList() << hicolor << hicolor;
    QTest::newRow("the application's own fallback") << velmo << QStringList() << QStringLiteral("breeze")
                                                    << QStringLiteral("breeze");
    QTest::newRow("no fallback") << velmo << QStringList() << QString() << velmo;
    // An empty name is not a missing theme, so "hicolor" must not take its place.
    QTest::newRow("no name") << QString() << QStringList() << hicolor << QString();
    QTest::newRow("the fallback itself") << hicolor << QStringList() << hicolor << hicolor;
}

void tst_ThemeRulesPure::iconThemeAnswer()
{
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, fallback);
    QFETCH(QString, answer);
    QCOMPARE(ThemeRules::iconThemeAnswer(name, existing, fallback), answer);
}

// The macro supplies main(), which runs initMain(), creates the application and then runs the
// slots. The class is defined in a .cpp file, so its meta-object code is included below, after the
// class is complete.
QTEST_MAIN(tst_ThemeRulesPure)
#include "tst_themerules_pure.moc"
