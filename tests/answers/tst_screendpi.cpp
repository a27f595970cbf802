// Tablet distances follow the physical resolution that Qt reports for the
// primary screen of a real X server. Each run of this test has its own server
// geometry and dpi, named by ZEL_TEST_SCREEN; the figures expected for it are
// in the table below.

#include "basetheme.h"
#include "loadedtheme.h"
#include "styleoverride.h"
#include "testenvironment.h"

#include <QApplication>
#include <QScreen>
#include <QStyleHints>
#include <QtNumeric>
#include <QtTest>

#include <limits>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

struct Scaling {
    int stored;
    int answered;
};

struct ScreenCase {
    const char *name;
    // What Qt computes from the whole millimetres that the server reports.
    double reportedDpi;
    QVector<Scaling> scalings;
};

// 1441x721 at -dpi 144 is 254x127 mm, 144.15 dpi: the stored 24 and 32 land on
// 36 and 48. 1440x720 at the same nominal dpi comes out a hair under 144 and
// truncation gives one less. At -dpi 72 distances shrink: 1 becomes 0, not 1.
const ScreenCase screenCases[] = {
    {"144", 144.15, {{24, 36}, {32, 48}, {-24, -36}, {0, 0}, {1, 1}, {1000000000, 1501562499},
                     {intMax, intMax}, {intMin, intMin}}},
    {"144-whole-mm", 143.99999999999997, {{24, 35}, {32, 47}, {-24, -35}, {0, 0}, {1, 1}, {1000000000, 1499999999},
                                          {intMax, intMax}, {intMin, intMin}}},
    {"72", 72.075, {{24, 18}, {32, 24}, {-24, -18}, {0, 0}, {1, 0}, {1000000000, 750781249},
                    {intMax, 1612290456}, {intMin, -1612290457}}},
    // A server that reports 0x0 mm, as Xvfb does when its dpi rounds them to
    // nothing: Qt divides by zero, and the distances stay as stored.
    {"unknown-size", qInf(), {{24, 24}, {32, 32}, {-24, -24}, {0, 0}, {1, 1}, {intMax, intMax}, {intMin, intMin}}},
};

const ScreenCase *currentCase()
{
    const QByteArray name = qgetenv("ZEL_TEST_SCREEN");
    for (const ScreenCase &screenCase : screenCases) {
        if (name == screenCase.name)
            return &screenCase;
    }
    return nullptr;
}

} // namespace

class tst_ScreenDpi : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                   "[Qt]\nstyle=Fusion\n"
                                   "tablet\\startDragTime=1500\n"
                                   "tablet\\startDragDistance=24\n"
                                   "tablet\\mouseDoubleClickDistance=32\n");
    }

private Q_SLOTS:
    void initTestCase();
    void reportedResolution();
    void tabletFigures_data();
    void tabletFigures();
    void scaledDistances_data();
    void scaledDistances();
    void cleanup();

private:
    ZelPlatformTheme *theme = nullptr;
    const ScreenCase *screenCase = nullptr;
};

void tst_ScreenDpi::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    theme = loadedTheme();
    QVERIFY(theme);
    screenCase = currentCase();
    QVERIFY2(screenCase, "ZEL_TEST_SCREEN names no known screen");
}

void tst_ScreenDpi::reportedResolution()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const double dpi = screen->physicalDotsPerInch();
    qInfo("%dx%d pixels, %gx%g mm: %.17g dpi", screen->geometry().width(), screen->geometry().height(),
          screen->physicalSize().width(), screen->physicalSize().height(), dpi);
    if (qIsInf(screenCase->reportedDpi))
        QVERIFY2(qIsInf(dpi), qPrintable(QString::number(dpi, 'g', 17)));
    else
        QVERIFY2(qAbs(dpi - screenCase->reportedDpi) < 1e-9, qPrintable(QString::number(dpi, 'g', 17)));
}

void tst_ScreenDpi::tabletFigures_data()
{
    QTest::addColumn<bool>("tablet");
    QTest::newRow("tablet") << true;
    QTest::newRow("desktop") << false;
}

void tst_ScreenDpi::tabletFigures()
{
    QFETCH(bool, tablet);
    const TabletOverride override(tablet);
    const int drag = screenCase->scalings.at(0).answered;
    const int doubleClick = screenCase->scalings.at(1).answered;
    const BaseTheme base;
    const QStyleHints *hints = QGuiApplication::styleHints();

    QCOMPARE(hints->startDragTime(), tablet ? 1500 : base.themeHint(QPlatformTheme::StartDragTime).toInt());
    QCOMPARE(hints->startDragDistance(), tablet ? drag : base.themeHint(QPlatformTheme::StartDragDistance).toInt());
    QCOMPARE(hints->mouseDoubleClickDistance(),
             tablet ? doubleClick : base.themeHint(QPlatformTheme::MouseDoubleClickDistance).toInt());
    QCOMPARE(hints->touchDoubleTapDistance(), doubleClick);
    QCOMPARE(hints->showShortcutsInContextMenus(), !tablet);
}

void tst_ScreenDpi::scaledDistances_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("answered");
    const ScreenCase *known = currentCase();
    if (!known)
        return;
    for (const Scaling &scaling : known->scalings)
        QTest::addRow("%d", scaling.stored) << scaling.stored << scaling.answered;
}

void tst_ScreenDpi::scaledDistances()
{
    QFETCH(int, stored);
    QFETCH(int, answered);
    const TabletOverride override(true);
    theme->tabletStartDragDistance = stored;
    theme->tabletMouseDoubleClickDistance = stored;

    const QStyleHints *hints = QGuiApplication::styleHints();
    QCOMPARE(hints->startDragDistance(), answered);
    QCOMPARE(hints->mouseDoubleClickDistance(), answered);
    QCOMPARE(hints->touchDoubleTapDistance(), answered);
    QCOMPARE(theme->themeHint(QPlatformTheme::StartDragDistance).userType(), int(QMetaType::Int));
}

void tst_ScreenDpi::cleanup()
{
    theme->tabletStartDragDistance = 24;
    theme->tabletMouseDoubleClickDistance = 32;
}

QTEST_MAIN(tst_ScreenDpi)
#include "tst_screendpi.moc"
