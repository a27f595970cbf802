// What the theme's application-wide event filter adds to every event the
// application dispatches. Each process runs one kind of filter from its start
// and never removes it: Qt leaves an empty slot behind a removed filter, and
// walks it for every later event, so the baseline has to be a process that
// never had a filter at all. Run each kind alone, naming its rows:
//   zel-bench-filter "eventDispatch:QObject, no filter" "eventDispatch:QWidget, no filter"
// A row whose kind differs from the one the process already runs is skipped.

#include "benchhome.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Qt's dispatch to an application-wide filter with nothing in its body.
class PassingFilter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *) override { return false; }
};

enum class Filter { None, Passing, Theme };
enum class Target { Object, Widget };

} // namespace

Q_DECLARE_METATYPE(Filter)
Q_DECLARE_METATYPE(Target)

class BenchFilter : public QObject
{
    Q_OBJECT

public:
    static void initMain() { BenchHome::prepareForDirectTheme(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void eventDispatch_data();
    void eventDispatch();

private:
    bool chosen = false;
    Filter kind = Filter::None;
    PassingFilter passing;
    std::unique_ptr<ZelPlatformTheme> theme;
};

void BenchFilter::initTestCase()
{
    QVERIFY2(BenchHome::isReady(), "the settings fixtures could not be installed");
    // The theme installs its filter on X11 only.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run on the xcb platform (tests/run-x11.sh)");
}

void BenchFilter::cleanupTestCase()
{
    theme.reset();
}

void BenchFilter::eventDispatch_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Filter>("filter");
    QTest::newRow("QObject, no filter") << Target::Object << Filter::None;
    QTest::newRow("QObject, passing filter") << Target::Object << Filter::Passing;
    QTest::newRow("QObject, theme filter") << Target::Object << Filter::Theme;
    QTest::newRow("QWidget, no filter") << Target::Widget << Filter::None;
    QTest::newRow("QWidget, passing filter") << Target::Widget << Filter::Passing;
    QTest::newRow("QWidget, theme filter") << Target::Widget << Filter::Theme;
}

// One event of a type other than PlatformSurface, sent to a plain object and to
// a widget.
void BenchFilter::eventDispatch()
{
    QFETCH(Target, target);
    QFETCH(Filter, filter);

    if (!chosen) {
        chosen = true;
        kind = filter;
        if (filter == Filter::Passing) {
            qApp->installEventFilter(&passing);
        } else if (filter == Filter::Theme) {
            // Its constructor installs the filter, as it does when Qt loads it.
            theme.reset(new ZelPlatformTheme);
        }
    } else if (filter != kind) {
        QSKIP("this process already runs another kind of filter; run each kind alone");
    }

    QObject object;
    QWidget widget;
    QObject *receiver = target == Target::Object ? static_cast<QObject *>(&object) : &widget;
    QEvent event(target == Target::Object ? QEvent::User : QEvent::Move);

    QBENCHMARK {
        QCoreApplication::sendEvent(receiver, &event);
    }
}

QTEST_MAIN(BenchFilter)
#include "bench_filter.moc"
