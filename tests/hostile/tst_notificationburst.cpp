// Thousands of settings-change notifications in a burst, and notifications
// that arrive while the settings file is only half written: the application
// keeps running, merges a burst into a few reloads, ends up with what the file
// finally says, and its memory does not grow with the number of reloads.

#include "loadedtheme.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <malloc.h>

namespace {

// A second X client, as the desktop's settings daemon would be.
class SettingsAnnouncer
{
public:
    SettingsAnnouncer()
    {
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection))
            return;
        const xcb_setup_t *setup = xcb_get_setup(connection);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        root = it.data->root;
        const QByteArray name = qEnvironmentVariableIsSet("OTHER") ? QByteArray("SOMETHING_ELSE") : "_QT_SETTINGS_TIMESTAMP_" + qgetenv("DISPLAY");
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
        if (reply)
            atom = reply->atom;
        free(reply);
    }
    ~SettingsAnnouncer() { xcb_disconnect(connection); }

    bool isValid() const { return atom != XCB_ATOM_NONE; }

    void announce(int count)
    {
        for (int i = 0; i < count; ++i) {
            const quint32 stamp = ++serial;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 32, 1, &stamp);
        }
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync()
    {
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t *connection = nullptr;
    int screenNumber = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t atom = XCB_ATOM_NONE;
    quint32 serial = 0;
};

// Every reload hands the application a new style, and so every widget a StyleChange.
class StyleChangeCounter : public QObject
{
public:
    int count = 0;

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

QByteArray settings(const char *style, int filler)
{
    // The filler changes the file's size, so QSettings sees every rewrite.
    return QByteArray("[Qt]\nstyle=") + style + "\nfont=\"DejaVu Sans,11,-1,5,50,0,0,0,0,0\"\n# "
        + QByteArray(filler, 'x') + '\n';
}

} // namespace

class tst_NotificationBurst : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), settings("Windows", 1));
    }

private Q_SLOTS:
    void initTestCase();
    void burstKeepsMemoryFlat();
    void halfWrittenFile();
    void burstEndsWithTheFinalFile();

private:
    void settleOn(const char *style, int filler);

    QWidget window;
    SettingsAnnouncer announcer;
};

void tst_NotificationBurst::initTestCase()
{
    QVERIFY(loadedTheme());
    QVERIFY(announcer.isValid());
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Button")));
    layout->addWidget(new QLineEdit(QStringLiteral("Text")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(loadedTheme()->settingsMonitor);
}

// Rewrites the settings and announces once more; the application has handled
// everything before once its style is the one named.
void tst_NotificationBurst::settleOn(const char *style, int filler)
{
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), settings(style, filler)));
    announcer.announce(1);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::style()->objectName(), QString::fromLatin1(style).toLower(), 60000);
}

void tst_NotificationBurst::burstKeepsMemoryFlat()
{
    // A first burst of the same size warms up what Qt keeps for good: caches,
    // and the capacity of its window-system event queue, which grows to the
    // number of theme changes queued at once and stays there.
    const int burst = 3000;
    announcer.announce(burst);
    settleOn("Fusion", 2);
    const size_t before = heapInUse();

    StyleChangeCounter counter;
    window.installEventFilter(&counter);
    announcer.announce(burst);
    settleOn("Windows", 3);
    window.removeEventFilter(&counter);
    const size_t after = heapInUse();
    // A burst is merged into few reloads, and the last one came after it.
    qInfo("%d reloads for %d notifications", counter.count, burst + 1);
    QVERIFY(counter.count >= 1);
    QVERIFY2(counter.count <= burst / 100, qPrintable(QString::number(counter.count)));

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
    // The desktop is still writing: the reload sees a truncated file.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nstyle=Fus"));
    announcer.announce(5);
    QTRY_COMPARE(loadedTheme()->styleName, QStringLiteral("Fus"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nsty"));
    announcer.announce(5);
    QTRY_COMPARE(loadedTheme()->styleName, QStringLiteral("ZelPlastique"));
    // An unknown style name leaves the application's style alone.
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    QVERIFY(window.isVisible());

    settleOn("Fusion", 4);
}

void tst_NotificationBurst::burstEndsWithTheFinalFile()
{
    StyleChangeCounter counter;
    window.installEventFilter(&counter);
    // The desktop changes its mind half-way through the burst.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), settings("Windows", 5)));
    announcer.announce(1500);
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Windows\nfont=\"DejaVu Serif,13,-1,5,50,0,0,0,0,0\"\n"));
    announcer.announce(1500);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::font().family(), QStringLiteral("DejaVu Serif"), 60000);
    // Nothing is left pending that would read the files once more.
    QCoreApplication::sendPostedEvents();
    window.removeEventFilter(&counter);
    qInfo("%d reloads for 3000 notifications", counter.count);
    QVERIFY(counter.count >= 1);
    QVERIFY2(counter.count <= 30, qPrintable(QString::number(counter.count)));
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    QCOMPARE(QApplication::font().pointSize(), 13);
    QCOMPARE(loadedTheme()->systemFont.family(), QStringLiteral("DejaVu Serif"));
}

QTEST_MAIN(tst_NotificationBurst)
#include "tst_notificationburst.moc"
