// What a settings change costs a running application: the theme's reload
// against what Qt itself spends on the same re-application (setStyle, setFont
// and a theme change), in a QApplication with its main window on screen. The
// theme is the one Qt loaded for "zel". A second X connection, the desktop's,
// changes the real root-window property, and each measurement lasts until the
// application has received the server's notification and finished the work
// it queued; Qt alone reacts the same way to a property of its own.

#include "benchhome.h"
#include "loadedtheme.h"
#include "nativeeventresult.h"
#include "probewindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

enum class Apply { ThemeReload, ThemeReloadChanged, QtAlone, RoundTrip };

// Everything the change leaves queued: the theme change, the style and palette
// change events, relayout and repaint.
void settle()
{
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What an application without the theme would do on the same notification,
// on another property so that the theme's monitor stays out of it; and a
// property to which nothing reacts, the transport alone.
class QtAloneFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom;
        if (atom == qtAloneAtom) {
            QApplication::setStyle(styleName);
            QApplication::setFont(font);
            QWindowSystemInterface::handleThemeChange(nullptr);
            ++notifications;
        } else if (atom == roundTripAtom) {
            ++notifications;
        }
        return false;
    }

    xcb_atom_t qtAloneAtom = XCB_ATOM_NONE;
    xcb_atom_t roundTripAtom = XCB_ATOM_NONE;
    QString styleName;
    QFont font;
    int notifications = 0;
};

struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

} // namespace

Q_DECLARE_METATYPE(Apply)

class BenchReload : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        BenchHome::prepare();
        qputenv("QT_QPA_PLATFORMTHEME", "zel");
        qputenv("QT_PLUGIN_PATH", ZEL_PLUGIN_PATH);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void apply_data();
    void apply();

private:
    xcb_atom_t intern(const QByteArray &name);
    void changeProperty(xcb_atom_t property);
    bool waitFor(bool (BenchReload::*done)() const);
    bool styleReplaced() const { return QApplication::style() != previousStyle; }
    // An unchanged reload replaces nothing: the theme counts its reloads.
    bool reloaded() const { return theme->reloadsRun != previousReloads; }
    bool notified() const { return filter.notifications != previousNotifications; }
    bool changeAndWait(Apply apply);

    bool qtAloneRan = false;
    ZelPlatformTheme *theme = nullptr;
    std::unique_ptr<ProbeWindow> window;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> desktop;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t settingsAtom = XCB_ATOM_NONE;
    uint32_t stamp = 0;
    QtAloneFilter filter;
    // Wakes a wait now and then, so that a notification that never comes fails
    // the run instead of hanging it.
    QTimer heartbeat;
    QStyle *previousStyle = nullptr;
    int previousNotifications = 0;
    int previousReloads = 0;
};

xcb_atom_t BenchReload::intern(const QByteArray &name)
{
    xcb_connection_t *connection = desktop.get();
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// As the desktop does it: a new time stamp in the root window's property,
// sent at once.
void BenchReload::changeProperty(xcb_atom_t property)
{
    ++stamp;
    xcb_change_property(desktop.get(), XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_CARDINAL, 32, 1, &stamp);
    xcb_flush(desktop.get());
}

bool BenchReload::waitFor(bool (BenchReload::*done)() const)
{
    const QDeadlineTimer deadline(10000);
    heartbeat.start();
    while (!(this->*done)()) {
        if (deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    heartbeat.stop();
    return (this->*done)();
}

// Changes the property for the given case and returns once the application
// has reacted and done all it queued.
bool BenchReload::changeAndWait(Apply apply)
{
    // Setting a style replaces the style object; the new one exists before the
    // old one is deleted, so the pointer tells that it happened.
    previousStyle = QApplication::style();
    previousNotifications = filter.notifications;
    previousReloads = theme->reloadsRun;
    bool reacted = false;
    switch (apply) {
    case Apply::ThemeReloadChanged:
        if (!BenchHome::swapFiles())
            return false;
        Q_FALLTHROUGH();
    case Apply::ThemeReload:
        changeProperty(settingsAtom);
        reacted = waitFor(&BenchReload::reloaded)
            && (apply == Apply::ThemeReload || waitFor(&BenchReload::styleReplaced));
        break;
    case Apply::QtAlone:
        changeProperty(filter.qtAloneAtom);
        reacted = waitFor(&BenchReload::notified);
        break;
    case Apply::RoundTrip:
        changeProperty(filter.roundTripAtom);
        reacted = waitFor(&BenchReload::notified);
        break;
    }
    settle();
    return reacted;
}

void BenchReload::initTestCase()
{
    QVERIFY2(BenchHome::isReady(), "the settings fixtures could not be installed");
    theme = loadedTheme();
    QVERIFY2(theme, "Qt did not load the zel theme");
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run on the xcb platform (tests/run-x11.sh)");

    desktop.reset(xcb_connect(nullptr, nullptr));
    QVERIFY2(!xcb_connection_has_error(desktop.get()), "cannot open the desktop's connection");
    root = xcb_setup_roots_iterator(xcb_get_setup(desktop.get())).data->root;
    // The display name as the application's Xlib display was opened: from the
    // environment, which both connections used.
    settingsAtom = intern(QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") + qgetenv("DISPLAY"));
    filter.qtAloneAtom = intern(QByteArrayLiteral("_ZEL_BENCH_QT_ALONE"));
    filter.roundTripAtom = intern(QByteArrayLiteral("_ZEL_BENCH_ROUND_TRIP"));
    QVERIFY(settingsAtom != XCB_ATOM_NONE && filter.qtAloneAtom != XCB_ATOM_NONE
            && filter.roundTripAtom != XCB_ATOM_NONE);
    filter.styleName = theme->styleName;
    filter.font = theme->systemFont;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    heartbeat.setInterval(500);

    window.reset(new ProbeWindow);
    // ZEL_BENCH_RELOAD_WIDGETS=n gives the window n labels more: an unchanged
    // reload costs the same whatever the number of widgets.
    const int extraWidgets = qEnvironmentVariableIntValue("ZEL_BENCH_RELOAD_WIDGETS");
    for (int i = 0; i < extraWidgets; ++i)
        new QLabel(QStringLiteral("label"), window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The notification must really reload and re-apply, once the theme watches
    // for it (it starts to after the first turn of the event loop).
    QCOMPARE(QApplication::font().pointSize(), 10);
    QVERIFY(changeAndWait(Apply::ThemeReloadChanged));
    QCOMPARE(theme->toolBarIconSize, 24);
    QCOMPARE(QApplication::font().pointSize(), 11);
    QVERIFY(changeAndWait(Apply::ThemeReloadChanged));
    QCOMPARE(QApplication::font().pointSize(), 10);
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QVERIFY(changeAndWait(Apply::RoundTrip));
}

void BenchReload::cleanupTestCase()
{
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    window.reset();
    desktop.reset();
}

void BenchReload::apply_data()
{
    QTest::addColumn<Apply>("apply");
    QTest::newRow("theme reload, unchanged files") << Apply::ThemeReload;
    QTest::newRow("theme reload, changed files") << Apply::ThemeReloadChanged;
    QTest::newRow("Qt alone: setStyle, setFont, theme change") << Apply::QtAlone;
    QTest::newRow("the notification alone") << Apply::RoundTrip;
}

void BenchReload::apply()
{
    QFETCH(Apply, apply);
    // Qt alone sets a style of the application's own, and from then on the
    // theme leaves the application's style alone at a reload, as it must: a
    // reload after it would not be a whole one. Its rows and the theme's run in
    // processes of their own.
    if (apply == Apply::QtAlone)
        qtAloneRan = true;
    else if (apply != Apply::RoundTrip && qtAloneRan)
        QFAIL("run Qt alone and the theme's reloads in separate processes");
    QBENCHMARK {
        if (!changeAndWait(apply))
            QFAIL("the application did not react to the property change");
    }
}

QTEST_MAIN(BenchReload)
#include "bench_reload.moc"
