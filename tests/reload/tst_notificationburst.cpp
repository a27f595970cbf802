// Thousands of settings-change notifications in a burst, and notifications
// that arrive while the settings file is only half written: the application
// keeps running, merges a burst into a few reloads, ends up with what the file
// finally says, and its memory does not grow with the number of reloads.

#include "loadedtheme.h"
#include "nativeeventresult.h"
#include "testenvironment.h"
#include "testqt.h"
#include "themecontract.h"
#include "toolkitsettingswriter.h"
#include "x11client.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <malloc.h>

namespace {

// The desktop's settings daemon, as a second X client.
class SettingsAnnouncer
{
public:
    SettingsAnnouncer()
    {
        if (!client.isConnected())
            return;
        atom = client.atom(settingsPropertyName());
        marker = client.atom(QByteArrayLiteral("_ZEL_TEST_BURST_MARK"));
    }

    bool isValid() const { return atom != XCB_ATOM_NONE; }

    void announce(int count)
    {
        for (int i = 0; i < count; ++i)
            client.queueCardinal(client.root(), atom, ++serial);
        client.sync();
    }

    // Changes a property of the test's own on the root window. The server
    // sends its notification after those of every announcement made before.
    void mark()
    {
        client.queueCardinal(client.root(), marker, ++serial);
        client.sync();
    }

    xcb_atom_t markAtom() const { return marker; }

private:
    X11Client client;
    xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_atom_t marker = XCB_ATOM_NONE;
    quint32 serial = 0;
};

// Counts the marks the application has handled: once it has, it has handled
// every notification of the bursts before them as well.
class MarkCounter : public QAbstractNativeEventFilter
{
public:
    explicit MarkCounter(xcb_atom_t atom)
        : markAtom(atom)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == markAtom)
            ++count;
        return false;
    }

    const xcb_atom_t markAtom;
    int count = 0;
};

// Every reload hands the application a new style, and so every widget a
// StyleChange (Qt 6 sends a second one for the theme change).
class StyleChangeCounter : public QObject
{
public:
    int count = 0;

    int reloads() const { return count / TestQt::styleChangesPerReload(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

size_t heapInUse()
{
    // Each reload queues a theme change of its own; count the heap once Qt has
    // handled them all, or the queue reads as growth.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    return mallinfo2().uordblks;
}

bool writeSettings(const char *style)
{
    return ToolkitSettingsWriter::write(
        {QString::fromLatin1(style), QStringLiteral("DejaVu Sans,11,-1,5,50,0,0,0,0,0"), QColor()});
}

} // namespace

class tst_NotificationBurst : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        writeSettings("Windows");
    }

private Q_SLOTS:
    void initTestCase();
    void burstKeepsMemoryFlat();
    void halfWrittenFile();
    void burstEndsWithTheFinalFile();

private:
    void settleOn(const char *style);

    QWidget window;
    SettingsAnnouncer announcer;
    MarkCounter marks{announcer.markAtom()};
};

void tst_NotificationBurst::initTestCase()
{
    QVERIFY(loadedTheme());
    QVERIFY(announcer.isValid());
    QVERIFY(announcer.markAtom() != XCB_ATOM_NONE);
    QCoreApplication::instance()->installNativeEventFilter(&marks);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Button")));
    layout->addWidget(new QLineEdit(QStringLiteral("Text")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(loadedTheme()->settingsMonitor);
}

// Rewrites the settings and announces once more; the application has handled
// everything before once it has seen the mark sent after it, and its style is
// the one named. A reload for a notification of the burst may take up the new
// file already, so the style alone does not tell; and it tells only if the
// style in force is another one.
void tst_NotificationBurst::settleOn(const char *style)
{
    const QString name = QString::fromLatin1(style).toLower();
    QVERIFY2(QApplication::style()->objectName() != name, "the style is in force already: nothing to wait for");
    QVERIFY(writeSettings(style));
    announcer.announce(1);
    const int marksBefore = marks.count;
    announcer.mark();
    QTRY_COMPARE_WITH_TIMEOUT(marks.count, marksBefore + 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::style()->objectName(), name, 60000);
}

void tst_NotificationBurst::burstKeepsMemoryFlat()
{
    // A first burst of the same size warms up what Qt keeps for good: caches,
    // and the capacity of its window-system event queue, which grows to the
    // number of theme changes queued at once and stays there.
    const int burst = 3000;
    if (QApplication::style()->objectName() == QLatin1String("fusion"))
        settleOn("Windows");
    announcer.announce(burst);
    settleOn("Fusion");
    const size_t before = heapInUse();

    StyleChangeCounter counter;
    window.installEventFilter(&counter);
    announcer.announce(burst);
    settleOn("Windows");
    window.removeEventFilter(&counter);
    const size_t after = heapInUse();
    // A burst is merged into few reloads, and the last one came after it.
    qInfo("%d reloads for %d notifications", counter.reloads(), burst + 1);
    QVERIFY(counter.reloads() >= 1);
    QVERIFY2(counter.reloads() <= burst / 100, qPrintable(QString::number(counter.reloads())));

    QVERIFY(QApplication::font().family() == QLatin1String("DejaVu Sans"));
    QCOMPARE(loadedTheme()->styleName, QStringLiteral("Windows"));
    // The sanitizer's allocator reports nothing here; LeakSanitizer covers that build.
    if (before == 0)
        return;
    const qint64 growth = qint64(after) - qint64(before);
    qInfo("heap in use: %zu bytes before, %zu after a burst of %d", before, after, burst);
    QVERIFY2(growth < 32 * 1024, qPrintable(QStringLiteral("heap grew by %1 bytes").arg(growth)));
}

void tst_NotificationBurst::halfWrittenFile()
{
    const QString styleBefore = QApplication::style()->objectName();
    // The desktop is still writing: the reload sees a truncated file.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fus"));
    announcer.announce(5);
    QTRY_COMPARE(loadedTheme()->styleName, QStringLiteral("Fus"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nsty"));
    announcer.announce(5);
    QTRY_COMPARE(loadedTheme()->styleName, QStringLiteral("ZelPlastique"));
    // An unknown style name leaves the application's style alone.
    QCOMPARE(QApplication::style()->objectName(), styleBefore);
    QVERIFY(window.isVisible());

    settleOn(styleBefore == QLatin1String("fusion") ? "Windows" : "Fusion");
}

void tst_NotificationBurst::burstEndsWithTheFinalFile()
{
    StyleChangeCounter counter;
    window.installEventFilter(&counter);
    // The desktop changes its mind half-way through the burst.
    QVERIFY(writeSettings("Windows"));
    announcer.announce(1500);
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("Windows"), QStringLiteral("DejaVu Serif,13,-1,5,50,0,0,0,0,0"), QColor()}));
    announcer.announce(1500);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::font().family(), QStringLiteral("DejaVu Serif"), 60000);
    // Nothing is left pending that would read the files once more.
    QCoreApplication::sendPostedEvents();
    window.removeEventFilter(&counter);
    qInfo("%d reloads for 3000 notifications", counter.reloads());
    QVERIFY(counter.reloads() >= 1);
    QVERIFY2(counter.reloads() <= 30, qPrintable(QString::number(counter.reloads())));
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    QCOMPARE(QApplication::font().pointSize(), 13);
    QCOMPARE(loadedTheme()->systemFont.family(), QStringLiteral("DejaVu Serif"));
}

QTEST_MAIN(tst_NotificationBurst)
#include "tst_notificationburst.moc"
