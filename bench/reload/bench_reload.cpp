// What a settings change costs a running application: the theme's reload
// against what Qt itself spends on the same re-application (setStyle, setFont
// and a theme change), in a QApplication with its main window on screen. The
// theme is the one Qt loaded for "zel"; the reload is reached the way the X
// server's notification reaches it, through the change monitor.

#include "benchhome.h"
#include "loadedtheme.h"
#include "probewindow.h"
#include "settingschangemonitor.h"

#include <QApplication>
#include <QScopedPointer>
#include <QStyle>
#include <QX11Info>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <memory>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

enum class Apply { ThemeReload, ThemeReloadChanged, QtAlone };

// Everything the change leaves queued: the theme change, the style and palette
// change events, relayout and repaint.
void settle()
{
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

Q_DECLARE_METATYPE(Apply)

class BenchReload : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        homeReady = BenchHome::prepare();
        qputenv("QT_QPA_PLATFORMTHEME", "zel");
        qputenv("QT_PLUGIN_PATH", ZEL_PLUGIN_PATH);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void apply_data();
    void apply();

private:
    void notifySettingsChange();

    static bool homeReady;
    ZelPlatformTheme *theme = nullptr;
    std::unique_ptr<ProbeWindow> window;
    xcb_property_notify_event_t notify = {};
};

bool BenchReload::homeReady = false;

void BenchReload::notifySettingsChange()
{
    long result = 0;
    theme->settingsMonitor->nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &notify, &result);
}

void BenchReload::initTestCase()
{
    QVERIFY2(homeReady, "the settings fixtures could not be installed");
    theme = loadedTheme();
    QVERIFY2(theme, "Qt did not load the zel theme");
    QVERIFY2(QX11Info::isPlatformX11(), "run on the xcb platform (tests/run-x11.sh)");

    window.reset(new ProbeWindow);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(theme->settingsMonitor);

    // The notification the desktop's settings change makes the server send.
    const QByteArray name = QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") + DisplayString(QX11Info::display());
    xcb_connection_t *connection = QX11Info::connection();
    QScopedPointer<xcb_intern_atom_reply_t, QScopedPointerPodDeleter> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr));
    QVERIFY(reply);
    notify.response_type = XCB_PROPERTY_NOTIFY;
    notify.window = QX11Info::appRootWindow(0);
    notify.atom = reply->atom;
    notify.state = XCB_PROPERTY_NEW_VALUE;

    // The notification must really reload and re-apply.
    QCOMPARE(QApplication::font().pointSize(), 10);
    QVERIFY(BenchHome::swapFiles());
    notifySettingsChange();
    settle();
    QCOMPARE(theme->toolBarIconSize, 24);
    QCOMPARE(QApplication::font().pointSize(), 11);
    QVERIFY(BenchHome::swapFiles());
    notifySettingsChange();
    settle();
    QCOMPARE(QApplication::font().pointSize(), 10);
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
}

void BenchReload::cleanupTestCase()
{
    window.reset();
}

void BenchReload::apply_data()
{
    QTest::addColumn<Apply>("apply");
    QTest::newRow("theme reload, unchanged files") << Apply::ThemeReload;
    QTest::newRow("theme reload, changed files") << Apply::ThemeReloadChanged;
    QTest::newRow("Qt alone: setStyle, setFont, theme change") << Apply::QtAlone;
}

void BenchReload::apply()
{
    QFETCH(Apply, apply);
    QBENCHMARK {
        switch (apply) {
        case Apply::ThemeReloadChanged:
            if (!BenchHome::swapFiles())
                QFAIL("the settings files could not be exchanged");
            Q_FALLTHROUGH();
        case Apply::ThemeReload:
            notifySettingsChange();
            break;
        case Apply::QtAlone:
            QApplication::setStyle(theme->styleName);
            QApplication::setFont(theme->systemFont);
            QWindowSystemInterface::handleThemeChange(nullptr);
            break;
        }
        settle();
    }
}

QTEST_MAIN(BenchReload)
#include "bench_reload.moc"
