// What the theme costs an application while it runs: a full settings load,
// every answered hint, the fonts and palettes (the event filter has a
// benchmark of its own, bench/filter). The theme is constructed directly in an
// application whose own theme is Qt's generic one, so each figure is the
// theme's alone.

#include "benchhome.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QtTest>

Q_DECLARE_METATYPE(QPlatformTheme::ThemeHint)
Q_DECLARE_METATYPE(QPlatformTheme::Font)
Q_DECLARE_METATYPE(QPlatformTheme::Palette)

class BenchTheme : public QObject
{
    Q_OBJECT

public:
    static void initMain() { BenchHome::prepareForDirectTheme(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void loadSettings_data();
    void loadSettings();
    void fileSwap();
    void themeHint_data();
    void themeHint();
    void font_data();
    void font();
    void palette_data();
    void palette();

private:
    ZelPlatformTheme *theme = nullptr;
};

void BenchTheme::initTestCase()
{
    QVERIFY2(BenchHome::isReady(), "the settings fixtures could not be installed");
    theme = new ZelPlatformTheme;
    QCOMPARE(theme->styleName, QStringLiteral("Fusion"));
    QCOMPARE(theme->toolBarIconSize, 22);
}

void BenchTheme::cleanupTestCase()
{
    delete theme;
    theme = nullptr;
}

void BenchTheme::loadSettings_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged files") << false;
    QTest::newRow("changed files") << true;
}

void BenchTheme::loadSettings()
{
    QFETCH(bool, changed);
    // A swap must really make the next load see the other set of files. QtTest
    // may run this function more than once, so either set may be installed.
    theme->loadSettings();
    const int iconSize = theme->toolBarIconSize;
    QVERIFY(BenchHome::swapFiles());
    theme->loadSettings();
    QVERIFY(theme->toolBarIconSize != iconSize);
    QVERIFY(BenchHome::swapFiles());
    theme->loadSettings();
    QCOMPARE(theme->toolBarIconSize, iconSize);

    QBENCHMARK {
        if (changed && !BenchHome::swapFiles())
            QFAIL("the settings files could not be exchanged");
        theme->loadSettings();
    }
}

// What the changed-files case spends on exchanging the files.
void BenchTheme::fileSwap()
{
    QBENCHMARK {
        if (!BenchHome::swapFiles())
            QFAIL("the settings files could not be exchanged");
    }
}

void BenchTheme::themeHint_data()
{
    QTest::addColumn<QPlatformTheme::ThemeHint>("hint");
    QTest::newRow("CursorFlashTime") << QPlatformTheme::CursorFlashTime;
    QTest::newRow("MouseDoubleClickInterval") << QPlatformTheme::MouseDoubleClickInterval;
    QTest::newRow("StartDragDistance") << QPlatformTheme::StartDragDistance;
    QTest::newRow("StartDragTime") << QPlatformTheme::StartDragTime;
    QTest::newRow("ToolBarIconSize") << QPlatformTheme::ToolBarIconSize;
    QTest::newRow("SystemIconThemeName") << QPlatformTheme::SystemIconThemeName;
    QTest::newRow("IconThemeSearchPaths") << QPlatformTheme::IconThemeSearchPaths;
    QTest::newRow("StyleNames") << QPlatformTheme::StyleNames;
    QTest::newRow("DialogButtonBoxButtonsHaveIcons") << QPlatformTheme::DialogButtonBoxButtonsHaveIcons;
    QTest::newRow("KeyboardScheme") << QPlatformTheme::KeyboardScheme;
    QTest::newRow("UiEffects") << QPlatformTheme::UiEffects;
    QTest::newRow("MouseDoubleClickDistance") << QPlatformTheme::MouseDoubleClickDistance;
    QTest::newRow("WheelScrollLines") << QPlatformTheme::WheelScrollLines;
    QTest::newRow("TouchDoubleTapDistance") << QPlatformTheme::TouchDoubleTapDistance;
    QTest::newRow("ShowShortcutsInContextMenus") << QPlatformTheme::ShowShortcutsInContextMenus;
    QTest::newRow("IconFallbackSearchPaths") << QPlatformTheme::IconFallbackSearchPaths;
}

void BenchTheme::themeHint()
{
    QFETCH(QPlatformTheme::ThemeHint, hint);
    // Asked the way Qt asks: through the platform-theme interface.
    const QPlatformTheme *platformTheme = theme;
    QVERIFY(platformTheme->themeHint(hint).isValid());
    QBENCHMARK {
        const QVariant answer = platformTheme->themeHint(hint);
        Q_UNUSED(answer)
    }
}

void BenchTheme::font_data()
{
    QTest::addColumn<QPlatformTheme::Font>("type");
    QTest::newRow("SystemFont") << QPlatformTheme::SystemFont;
    QTest::newRow("SmallFont") << QPlatformTheme::SmallFont;
    QTest::newRow("MiniFont") << QPlatformTheme::MiniFont;
    QTest::newRow("FixedFont") << QPlatformTheme::FixedFont;
}

void BenchTheme::font()
{
    QFETCH(QPlatformTheme::Font, type);
    const QPlatformTheme *platformTheme = theme;
    QVERIFY(platformTheme->font(type));
    const QFont *volatile answer = nullptr;
    QBENCHMARK {
        answer = platformTheme->font(type);
    }
    Q_UNUSED(answer)
}

void BenchTheme::palette_data()
{
    QTest::addColumn<QPlatformTheme::Palette>("type");
    QTest::newRow("SystemPalette") << QPlatformTheme::SystemPalette;
    QTest::newRow("ToolTipPalette") << QPlatformTheme::ToolTipPalette;
    QTest::newRow("ButtonPalette") << QPlatformTheme::ButtonPalette;
}

void BenchTheme::palette()
{
    QFETCH(QPlatformTheme::Palette, type);
    const QPlatformTheme *platformTheme = theme;
    QVERIFY(platformTheme->palette(type));
    const QPalette *volatile answer = nullptr;
    QBENCHMARK {
        answer = platformTheme->palette(type);
    }
    Q_UNUSED(answer)
}

QTEST_MAIN(BenchTheme)
#include "bench_theme.moc"
