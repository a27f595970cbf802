// An application that wraps its style in a proxy of its own keeps the proxy
// through a live change; the style inside it follows the desktop where Qt made
// it from the theme's names, and stays where the application named it. The
// application is drawn after the change and compared with a fresh start under
// the last settings, both in processes of their own: the proxy has to exist
// from the start, before any change.

#include "livedesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

QByteArray settings(const QString &style, const char *font)
{
    return "[Qt]\nstyle=" + style.toLatin1() + "\nfont=\"" + font + "\"\ncursorFlashTime=0\nGUIEffects=none\n";
}

// The font of each step: another one at every change, or always the same so
// that only the style changes.
const char *fontOfStep(int step)
{
    if (qEnvironmentVariableIsSet("ZEL_PROXY_SAME_FONT"))
        return "DejaVu Sans,10,-1,5,50,0,0,0,0,0";
    return step % 2 ? "DejaVu Serif,12,-1,5,50,0,0,0,0,0" : "DejaVu Sans,10,-1,5,50,0,0,0,0,0";
}

// The application's own tweak, which must outlive every change.
class ApplicationProxy : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight || metric == PM_ExclusiveIndicatorWidth
            || metric == PM_ExclusiveIndicatorHeight)
            return 21;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The row's arrangement, as the application makes it before its window:
// its base style by name or none, inside another proxy or not.
QProxyStyle *installProxy(const QString &baseKey, bool nested)
{
    auto *proxy = baseKey.isEmpty() ? new ApplicationProxy : new ApplicationProxy(baseKey);
    QProxyStyle *outer = nested ? new QProxyStyle(proxy) : proxy;
    QApplication::setStyle(outer);
    return proxy;
}

QStyle *innermostBase(QStyle *style)
{
    while (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style;
}

class Window : public QWidget
{
public:
    Window()
    {
        auto *grid = new QGridLayout(this);
        int cell = 0;
        const auto add = [&](QWidget *widget, const char *name) {
            widget->setObjectName(QLatin1String(name));
            grid->addWidget(widget, cell / 4, cell % 4);
            ++cell;
        };
        add(new QPushButton(QStringLiteral("Push button")), "QPushButton");
        add(new QCheckBox(QStringLiteral("Check box")), "QCheckBox");
        add(new QRadioButton(QStringLiteral("Radio button")), "QRadioButton");
        auto *combo = new QComboBox;
        combo->addItem(QStringLiteral("Combo box"));
        add(combo, "QComboBox");
        add(new QLineEdit(QStringLiteral("Line edit")), "QLineEdit");
        auto *spin = new QSpinBox;
        spin->setValue(42);
        add(spin, "QSpinBox");
        auto *progress = new QProgressBar;
        progress->setValue(40);
        add(progress, "QProgressBar");
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setValue(30);
        add(slider, "QSlider");
        add(new QScrollBar(Qt::Horizontal), "QScrollBar");
        auto *tool = new QToolButton;
        tool->setText(QStringLiteral("Tool button"));
        add(tool, "QToolButton");
        auto *tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("First tab"));
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        add(tabs, "QTabWidget");
        auto *group = new QGroupBox(QStringLiteral("Group box"));
        group->setCheckable(true);
        add(group, "QGroupBox");
        setFixedSize(900, 300);
    }

    // The named widgets whose part of two drawings differs.
    QStringList differences(const QImage &one, const QImage &other) const
    {
        if (one.size() != other.size())
            return {QStringLiteral("the window's size")};
        QStringList names;
        const QList<QWidget *> widgets = findChildren<QWidget *>();
        for (const QWidget *widget : widgets) {
            if (widget->objectName().isEmpty())
                continue;
            const QRect area(widget->mapTo(this, QPoint(0, 0)) * one.devicePixelRatio(),
                             widget->size() * one.devicePixelRatio());
            if (one.copy(area) != other.copy(area))
                names.append(widget->objectName());
        }
        if (names.isEmpty() && one != other)
            names.append(QStringLiteral("the window between its widgets"));
        return names;
    }
};

// One process per side. Its arguments, from the environment: where the
// drawing goes (for the live side, where both are kept when they differ), the
// styles the desktop names one after another, and the application's base
// style and nesting.
struct ChildRun
{
    QString output;
    QStringList styles;
    QString baseKey;
    bool nested = false;
    // Live only: the key of the style inside the proxy after each change.
    QStringList expectedBases;
};

ChildRun childRun()
{
    ChildRun run;
    run.output = qEnvironmentVariable("ZEL_PROXY_CHILD");
    run.styles = qEnvironmentVariable("ZEL_PROXY_STYLES").split(QLatin1Char(','));
    run.baseKey = qEnvironmentVariable("ZEL_PROXY_BASE");
    run.nested = qEnvironmentVariableIsSet("ZEL_PROXY_NESTED");
    run.expectedBases = qEnvironmentVariable("ZEL_PROXY_EXPECTED").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return run;
}

int fail(const char *what, const QString &detail = QString())
{
    qCritical("%s %s", what, qPrintable(detail));
    return 1;
}

int runFresh(int argc, char *argv[])
{
    const ChildRun run = childRun();
    TestEnvironment::isolate();
    TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                               settings(run.styles.last(), fontOfStep(run.styles.size() - 1)));
    QApplication app(argc, argv);
    installProxy(run.baseKey, run.nested);
    Window window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("no window");
    QCoreApplication::sendPostedEvents();
    return drawn(&window).save(run.output) ? 0 : fail("cannot save", run.output);
}

// Starts under the first style, changes live through the others while the
// window is shown, checks the style inside the proxy after each change, and
// compares the last drawing with that of a fresh start.
int runLive(int argc, char *argv[])
{
    const ChildRun run = childRun();
    TestEnvironment::isolate();
    TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), settings(run.styles.first(), fontOfStep(0)));
    QApplication app(argc, argv);
    ZelPlatformTheme *theme = loadedTheme();
    if (!theme)
        return fail("the theme is not loaded");
    QProxyStyle *proxy = installProxy(run.baseKey, run.nested);
    QStyle *const outermost = QApplication::style();
    QStyle *const ownBase = run.baseKey.isEmpty() ? nullptr : proxy->baseStyle();
    Window window;
    window.show();
    LiveDesktop desktop;
    if (!QTest::qWaitForWindowExposed(&window) || !desktop.isReady())
        return fail("no window or no monitor");

    for (int step = 1; step < run.styles.size(); ++step) {
        if (!desktop.changeTo(settings(run.styles.at(step), fontOfStep(step))))
            return fail("no reload after step", QString::number(step));
        if (QApplication::style() != outermost)
            return fail("the application's proxy was replaced by", QApplication::style()->objectName());
        if (proxy->pixelMetric(QStyle::PM_IndicatorWidth) != 21)
            return fail("the proxy's own metric is gone");
        const QStyle *base = innermostBase(proxy);
        if (base->objectName() != run.expectedBases.value(step - 1))
            return fail("the style inside the proxy is", base->objectName());
        if (ownBase && base != ownBase)
            return fail("the application's base style was replaced");
    }
    deliverPosted();
    const QImage live = drawn(&window);

    QTemporaryDir pictures;
    const QString freshPath = pictures.filePath(QStringLiteral("fresh.png"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_PROXY_SIDE"), QStringLiteral("fresh"));
    environment.insert(QStringLiteral("ZEL_PROXY_CHILD"), freshPath);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return fail("the fresh start failed:", QString::fromLocal8Bit(child.readAllStandardError()));
    const QImage fresh(freshPath);
    const QStringList differing = window.differences(live, fresh);
    if (!differing.isEmpty()) {
        live.save(run.output + QLatin1String("-live.png"));
        fresh.save(run.output + QLatin1String("-fresh.png"));
        return fail("differing from a fresh start:", differing.join(QStringLiteral(", ")));
    }
    return 0;
}

} // namespace

class tst_ProxyStyleChange : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void proxyKeptStyleInsideFollows_data();
    void proxyKeptStyleInsideFollows();
};

void tst_ProxyStyleChange::proxyKeptStyleInsideFollows_data()
{
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QString>("baseKey");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("sameFont");
    QTest::addColumn<QStringList>("expectedBases");
    const QString fusion = QStringLiteral("Fusion");
    const QString windows = QStringLiteral("Windows");
    QTest::newRow("no base of its own: Fusion to Windows")
        << QStringList{fusion, windows} << QString() << false << false << QStringList{QStringLiteral("windows")};
    // Widgets measure themselves again when told of the new style, not of its palette or font.
    QTest::newRow("no base of its own: the style alone, Fusion to Windows")
        << QStringList{fusion, windows} << QString() << false << true << QStringList{QStringLiteral("windows")};
    QTest::newRow("no base of its own: Windows to Fusion and back")
        << QStringList{windows, fusion, windows} << QString() << false << false
        << QStringList{QStringLiteral("fusion"), QStringLiteral("windows")};
    QTest::newRow("no base of its own, inside another proxy")
        << QStringList{fusion, windows, fusion} << QString() << true << false
        << QStringList{QStringLiteral("windows"), QStringLiteral("fusion")};
    QTest::newRow("a base of its own: stays")
        << QStringList{fusion, windows, fusion} << windows << false << false
        << QStringList{QStringLiteral("windows"), QStringLiteral("windows")};
    QTest::newRow("a name no style has leaves the base")
        << QStringList{fusion, QStringLiteral("NoSuchStyle"), windows} << QString() << false << false
        << QStringList{QStringLiteral("fusion"), QStringLiteral("windows")};
}

void tst_ProxyStyleChange::proxyKeptStyleInsideFollows()
{
    QFETCH(QStringList, styles);
    QFETCH(QString, baseKey);
    QFETCH(bool, nested);
    QFETCH(bool, sameFont);
    QFETCH(QStringList, expectedBases);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_PROXY_SIDE"), QStringLiteral("live"));
    // Where the drawings are kept when they differ.
    const QString kept = QDir::tempPath() + QLatin1String("/zel-proxystyle-")
        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    environment.insert(QStringLiteral("ZEL_PROXY_CHILD"), kept);
    environment.insert(QStringLiteral("ZEL_PROXY_STYLES"), styles.join(QLatin1Char(',')));
    environment.insert(QStringLiteral("ZEL_PROXY_BASE"), baseKey);
    environment.insert(QStringLiteral("ZEL_PROXY_EXPECTED"), expectedBases.join(QLatin1Char(',')));
    if (nested)
        environment.insert(QStringLiteral("ZEL_PROXY_NESTED"), QStringLiteral("1"));
    if (sameFont)
        environment.insert(QStringLiteral("ZEL_PROXY_SAME_FONT"), QStringLiteral("1"));
    QProcess live;
    live.setProcessEnvironment(environment);
    live.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(live.waitForFinished(120000));
    QVERIFY2(live.exitStatus() == QProcess::NormalExit && live.exitCode() == 0,
             live.readAllStandardError().constData());
}

int main(int argc, char *argv[])
{
    const QByteArray side = qgetenv("ZEL_PROXY_SIDE");
    if (side == "live")
        return runLive(argc, argv);
    if (side == "fresh")
        return runFresh(argc, argv);
    tst_ProxyStyleChange::initMain();
    QApplication app(argc, argv);
    tst_ProxyStyleChange test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_proxystylechange.moc"
