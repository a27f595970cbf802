// What a running application takes up at a reload, as plain functions, one
// table each: no theme object, no settings files, no screen.

#include "followrules.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using FollowRules::ClassFonts;
using FollowRules::Settings;

namespace {

using Edit = std::function<void(Settings &)>;

// The starting point of each row in changes_data. changes() calls it twice, so before and after
// are equal until the row's edit touches one of them. An edit has to choose a value other than the
// one given here, or its row would expect a change where there is none.
Settings someSettings()
{
    Settings settings;
    // The one-colour constructor derives all other roles from this button colour, so the palette
    // is complete.
    settings.palette = QPalette(QColor(0xdd, 0xdf, 0xe4));
    settings.systemFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    settings.fixedFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    settings.smallFont = QFont(QStringLiteral("DejaVu Sans"), 8);
    settings.styleName = QStringLiteral("Fusion");
    settings.toolBarIconSize = 22;
    settings.uiEffects = 0x01;
    settings.iconTheme = QStringLiteral("hicolor");
    settings.globalStrut = QSize(0, 0);
    settings.doubleClickInterval = 400;
    settings.cursorFlashTime = 1000;
    settings.wheelScrollLines = 3;
    settings.tabletStartDragTime = 1500;
    settings.tabletStartDragDistance = 24;
    settings.tabletMouseDoubleClickDistance = 32;
    settings.useNativeFileDialog = true;
    return settings;
}

// Fonts are made once the application exists.
QFont serif() { return QFont(QStringLiteral("DejaVu Serif"), 10); }
// The theme's new small font in the tables below; sansSmall() is the old one.
QFont serifSmall() { return QFont(QStringLiteral("DejaVu Serif"), 8); }
QFont sansSmall() { return QFont(QStringLiteral("DejaVu Sans"), 8); }
// Stands for a font the application chose itself. It differs from the old and the new small font
// in family and size, so it can be mistaken for neither.
QFont own() { return QFont(QStringLiteral("DejaVu Sans Mono"), 17); }

} // namespace

// Test tables store their cells by metatype, which these declarations provide. The macro has to
// stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(FollowRules::Changes)
Q_DECLARE_METATYPE(ClassFonts)

class tst_FollowRules : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, so Qt does not start up outside the isolated
    // environment.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void changes_data();
    void changes();
    void followed_data();
    void followed();
    void startupStyleKey_data();
    void startupStyleKey();
    void givenStyle_data();
    void givenStyle();
    void classFonts_data();
    void classFonts();
};

// Each row edits one copy of the settings and names the flags that the difference has to raise.
// Style, general font, effects and icon theme have flags of their own; the other settings edited
// here share ThemeAnswerChange.
void tst_FollowRules::changes_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<FollowRules::Changes>("expected");
    using C = FollowRules::Changes;
    // The flag for settings without a more specific one, shared by the rows from the palette
    // colour down to the native file dialog.
    const C answer(FollowRules::ThemeAnswerChange);
    // An edit that does nothing expects the empty flag set, so a reload of unchanged settings
    // reports nothing.
    QTest::newRow("the same settings again") << Edit([](Settings &) {}) << C();
    QTest::newRow("style name") << Edit([](Settings &s) { s.styleName = QStringLiteral("Windows"); })
                                << C(FollowRules::StyleChange);
    // Style names are compared with their letter case: "Fusion" to "fusion" counts as a change,
    // although startupStyleKey finds the same style for both spellings.
    QTest::newRow("style name, letter case") << Edit([](Settings &s) { s.styleName = QStringLiteral("fusion"); })
                                             << C(FollowRules::StyleChange);
    // The icon size has no flag of its own and is reported as a change of style.
    QTest::newRow("tool-bar icon size") << Edit([](Settings &s) { s.toolBarIconSize = 32; })
                                        << C(FollowRules::StyleChange);
    // The two fonts change together here and raise a single flag.
    QTest::newRow("general and small font") << Edit([](Settings &s) {
        s.systemFont = serif();
        s.smallFont = serifSmall();
    }) << C(FollowRules::GeneralFontChange);
    // Family and size stay the same; a different weight alone makes it another font.
    QTest::newRow("general font, bold") << Edit([](Settings &s) { s.systemFont.setBold(true); })
                                        << C(FollowRules::GeneralFontChange);
    QTest::newRow("effects") << Edit([](Settings &s) { s.uiEffects = 0x05; }) << C(FollowRules::EffectsChange);
    QTest::newRow("icon theme answer") << Edit([](Settings &s) { s.iconTheme = QStringLiteral("other"); })
                                       << C(FollowRules::IconThemeChange);
    // One role in one colour group is enough for the palette to count as changed.
    QTest::newRow("one palette colour") << Edit([](Settings &s) {
        s.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    }) << answer;
    // Unlike the general font, the fixed font raises only the shared flag.
    QTest::newRow("fixed font") << Edit([](Settings &s) { s.fixedFont.setPointSize(11); }) << answer;
    QTest::newRow("strut") << Edit([](Settings &s) { s.globalStrut = QSize(4, 4); }) << answer;
    QTest::newRow("double-click interval") << Edit([](Settings &s) { s.doubleClickInterval = 300; }) << answer;
    // Zero is compared like any other value, so going from 1000 to 0 is a change.
    QTest::newRow("cursor flash time") << Edit([](Settings &s) { s.cursorFlashTime = 0; }) << answer;
    QTest::newRow("wheel lines") << Edit([](Settings &s) { s.wheelScrollLines = 7; }) << answer;
    QTest::newRow("tablet drag time") << Edit([](Settings &s) { s.tabletStartDragTime = 1; }) << answer;
    QTest::newRow("tablet drag distance") << Edit([](Settings &s) { s.tabletStartDragDistance = 1; }) << answer;
    QTest::newRow("tablet double-click distance") << Edit([](Settings &s) { s.tabletMouseDoubleClickDistance = 1; })
                                                  << answer;
    QTest::newRow("native file dialog") << Edit([](Settings &s) { s.useNativeFileDialog = false; }) << answer;
    // Flags add up: a difference in two groups reports both.
    QTest::newRow("style and palette together") << Edit([](Settings &s) {
        s.styleName = QStringLiteral("Windows");
        s.palette = QPalette(Qt::darkGray);
    }) << (FollowRules::StyleChange | FollowRules::ThemeAnswerChange);
}

void tst_FollowRules::changes()
{
    QFETCH(Edit, edit);
    QFETCH(FollowRules::Changes, expected);
    // Two separate copies, so the edit cannot reach the one it is compared with.
    const Settings before = someSettings();
    Settings after = someSettings();
    edit(after);
    QCOMPARE(FollowRules::changes(before, after), expected);
    // The same either way round.
    QCOMPARE(FollowRules::changes(after, before), expected);
}

// The columns are the value in use, the value the theme gave earlier, the value it would give now,
// and the result. While the value in use still equals the given one it is the theme's and the
// wanted value replaces it; otherwise it is the application's and stays. QVariant lets fonts,
// brushes and integers share one table.
void tst_FollowRules::followed_data()
{
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("wanted");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("font still the theme's") << QVariant(sansSmall()) << QVariant(sansSmall()) << QVariant(serifSmall())
                                            << QVariant(serifSmall());
    QTest::newRow("font the application's") << QVariant(own()) << QVariant(sansSmall()) << QVariant(serifSmall())
                                            << QVariant(own());
    // Fonts are compared whole: the same family and size in bold is no longer the theme's font, so
    // the bold one is kept.
    QTest::newRow("font differs in weight only") << QVariant(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold))
                                                 << QVariant(sansSmall()) << QVariant(serifSmall())
                                                 << QVariant(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
    QTest::newRow("brush still the theme's") << QVariant(QBrush(Qt::darkGray)) << QVariant(QBrush(Qt::darkGray))
                                             << QVariant(QBrush(Qt::gray)) << QVariant(QBrush(Qt::gray));
    QTest::newRow("brush the application's") << QVariant(QBrush(Qt::red)) << QVariant(QBrush(Qt::darkGray))
                                             << QVariant(QBrush(Qt::gray)) << QVariant(QBrush(Qt::red));
    QTest::newRow("effects still the theme's") << QVariant(0x05) << QVariant(0x05) << QVariant(0x0c)
                                               << QVariant(0x0c);
    // 0x45 is the given 0x05 with one more bit, 0x40. The number is kept as a whole; the bits of
    // the wanted 0x0c are not merged into it.
    QTest::newRow("effects switched by the application") << QVariant(0x45) << QVariant(0x05) << QVariant(0x0c)
                                                         << QVariant(0x45);
}

void tst_FollowRules::followed()
{
    QFETCH(QVariant, current);
    QFETCH(QVariant, given);
    QFETCH(QVariant, wanted);
    QFETCH(QVariant, expected);
    // The type of the first column picks the overload, so all four cells of a row have to hold the
    // same type. A new type needs a case of its own: under default, toInt() gives 0 for what it
    // cannot convert, and the row would compare zeros.
    switch (current.userType()) {
    case QMetaType::QFont:
        QCOMPARE(FollowRules::followed(current.value<QFont>(), given.value<QFont>(), wanted.value<QFont>()),
                 expected.value<QFont>());
        break;
    case QMetaType::QBrush:
        QCOMPARE(FollowRules::followed(current.value<QBrush>(), given.value<QBrush>(), wanted.value<QBrush>()),
                 expected.value<QBrush>());
        break;
    default:
        QCOMPARE(FollowRules::followed(current.toInt(), given.toInt(), wanted.toInt()), expected.toInt());
    }
}

// The order tried is the named style, then Plastique, then Fusion, and with none of them available
// an empty key. The key comes back in lower case however the name or the list spells it.
void tst_FollowRules::startupStyleKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("expected");
    const QStringList qtStyles{QStringLiteral("Windows"), QStringLiteral("Fusion")};
    QTest::newRow("the named style exists") << QStringLiteral("Windows") << qtStyles << QStringLiteral("windows");
    QTest::newRow("named in another case") << QStringLiteral("wINDOWS") << qtStyles << QStringLiteral("windows");
    // "ZelPlastique" is not in the list and neither is "Plastique", so the search goes on to
    // Fusion.
    QTest::newRow("unknown: Fusion, after Plastique") << QStringLiteral("ZelPlastique") << qtStyles
                                                      << QStringLiteral("fusion");
    // The list has Fusion first, yet Plastique wins: the order of preference counts, not that of
    // the list.
    QTest::newRow("Plastique before Fusion")
        << QStringLiteral("NoSuch") << QStringList{QStringLiteral("Fusion"), QStringLiteral("Plastique")}
        << QStringLiteral("plastique");
    // An empty name is treated like an unknown one and falls back in the same way.
    QTest::newRow("empty name") << QString() << qtStyles << QStringLiteral("fusion");
    // Even a named style gives no key when nothing is available. QCOMPARE takes a null and an
    // empty QString as equal.
    QTest::newRow("no style at all") << QStringLiteral("Windows") << QStringList() << QString();
}

void tst_FollowRules::startupStyleKey()
{
    QFETCH(QString, name);
    QFETCH(QStringList, available);
    QFETCH(QString, expected);
    QCOMPARE(FollowRules::startupStyleKey(name, available), expected);
}

// Each row describes the style in use and says whether it still counts as given by the theme, so
// that a reload may replace it. Before a style has been handed over, names decide; afterwards only
// the identity of the object does.
void tst_FollowRules::givenStyle_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("isHandedOverStyle");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("styleOverride");
    QTest::addColumn<QString>("startupKey");
    QTest::addColumn<bool>("expected");
    const QString fusion = QStringLiteral("fusion");
    // With no style in existence there is none of the application's to preserve.
    QTest::newRow("no style yet") << false << false << false << QString() << QString() << fusion << true;
    QTest::newRow("the one Qt made from the theme's names")
        << true << false << false << fusion << QString() << fusion << true;
    QTest::newRow("another Qt style, set by the application")
        << true << false << false << QStringLiteral("windows") << QString() << fusion << false;
    // A proxy style has an empty object name here, which matches no startup key, so it counts as
    // the application's.
    QTest::newRow("a proxy: no style key") << true << false << false << QString() << QString() << fusion << false;
    // The override "Fusion" matches the object name "fusion" despite the case, so the person's
    // choice outranks the matching startup key.
    QTest::newRow("the person's, although the theme names it too")
        << true << false << false << fusion << QStringLiteral("Fusion") << fusion << false;
    // The override asks for "Windows" but "fusion" is in use, so the override did not produce this
    // style and the startup key decides.
    QTest::newRow("the person named another style than is in use")
        << true << false << false << fusion << QStringLiteral("Windows") << fusion << true;
    // An empty startup key means the theme could not have led to any style, so the one in use is
    // not the theme's.
    QTest::newRow("no style of the theme's names exists")
        << true << false << false << fusion << QString() << QString() << false;
    // The name "windows" differs from the startup key "fusion", which no longer matters once the
    // object in use is the one handed over.
    QTest::newRow("handed over, still in use")
        << true << true << true << QStringLiteral("windows") << QString() << fusion << true;
    // The reverse case: name and startup key agree, but it is a different object, so somebody else
    // set it.
    QTest::newRow("handed over, replaced since by one of the same key")
        << true << true << false << QStringLiteral("windows") << QString() << QStringLiteral("windows") << false;
}

void tst_FollowRules::givenStyle()
{
    // QFETCH declares a local with the name of its column, so these names have to match those in
    // givenStyle_data; an unknown one stops the run.
    FollowRules::StyleFacts facts;
    QFETCH(bool, exists);
    QFETCH(bool, handedOver);
    QFETCH(bool, isHandedOverStyle);
    QFETCH(QString, objectName);
    QFETCH(QString, styleOverride);
    QFETCH(QString, startupKey);
    QFETCH(bool, expected);
    facts.exists = exists;
    facts.handedOver = handedOver;
    facts.isHandedOverStyle = isHandedOverStyle;
    facts.objectName = objectName;
    facts.styleOverride = styleOverride;
    facts.startupStyleKey = startupKey;
    QCOMPARE(FollowRules::isGivenStyle(facts), expected);
}

// The columns hold the class fonts before the change, those left after it, the theme's new small
// font, and what still has to be set. An entry equal to the old small font moves to the new one
// and any other keeps its font; those already right afterwards are left out of the result.
void tst_FollowRules::classFonts_data()
{
    QTest::addColumn<ClassFonts>("before");
    QTest::addColumn<ClassFonts>("now");
    QTest::addColumn<QFont>("smallFont");
    QTest::addColumn<ClassFonts>("expected");
    const ClassFonts theme{{"QSmallFont", sansSmall()}, {"QMiniFont", sansSmall()}};
    const ClassFonts themeAndOwn{{"QSmallFont", sansSmall()}, {"QMiniFont", sansSmall()}, {"QPushButton", own()}};
    QTest::newRow("unchanged: nothing to set") << theme << theme << sansSmall() << ClassFonts();
    // The old entries are still there but carry the old small font, so both have to be set to the
    // new one.
    QTest::newRow("new small font, kept by Qt") << theme << theme << serifSmall()
                                                << ClassFonts{{"QSmallFont", serifSmall()}, {"QMiniFont", serifSmall()}};
    // Everything was dropped, so the application's own button font has to be restored along with
    // the two new small fonts.
    QTest::newRow("dropped with the general font") << themeAndOwn << ClassFonts() << serifSmall()
                                                   << ClassFonts{{"QSmallFont", serifSmall()},
                                                                 {"QMiniFont", serifSmall()},
                                                                 {"QPushButton", own()}};
    // The small font is the same as before, yet the dropped entries have to be put back.
    QTest::newRow("dropped, small font unchanged") << themeAndOwn << ClassFonts() << sansSmall() << themeAndOwn;
    // Both small fonts are already the new one, so only the missing button font is left to set.
    QTest::newRow("taken from the theme again by a new style")
        << themeAndOwn << ClassFonts{{"QSmallFont", serifSmall()}, {"QMiniFont", serifSmall()}} << serifSmall()
        << ClassFonts{{"QPushButton", own()}};
    // QSmallFont differs from the theme's old small font, so it is the application's and is not
    // touched; QMiniFont still matches and moves on.
    QTest::newRow("the application's small font stays")
        << ClassFonts{{"QSmallFont", own()}, {"QMiniFont", sansSmall()}}
        << ClassFonts{{"QSmallFont", own()}, {"QMiniFont", sansSmall()}} << serifSmall()
        << ClassFonts{{"QMiniFont", serifSmall()}};
    // The theme's own class name does not make the font the theme's: once dropped, the
    // application's font returns, not the new small font.
    QTest::newRow("the application's small font, dropped")
        << ClassFonts{{"QSmallFont", own()}} << ClassFonts() << serifSmall() << ClassFonts{{"QSmallFont", own()}};
    QTest::newRow("no class fonts") << ClassFonts() << ClassFonts() << serifSmall() << ClassFonts();
}

void tst_FollowRules::classFonts()
{
    QFETCH(ClassFonts, before);
    QFETCH(ClassFonts, now);
    QFETCH(QFont, smallFont);
    QFETCH(ClassFonts, expected);
    // The third argument is the old small font, the same for the whole table, so a row marks an
    // entry as the theme's by using sansSmall().
    QCOMPARE(FollowRules::classFontsToSet(before, now, sansSmall(), smallFont), expected);
}

QTEST_MAIN(tst_FollowRules)
#include "tst_followrules.moc"
