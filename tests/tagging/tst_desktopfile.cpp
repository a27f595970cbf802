// Every top-level X11 window of an application under the theme carries the
// application's desktop-file name, read back here from the server by another
// client; nothing else gets the property.

#include "propertynotifyrecorder.h"
#include "testenvironment.h"
#include "testqt.h"
#include "x11client.h"

#include <QApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <utility>

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList xcbErrors;

void recordXcbErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XCB error")))
        xcbErrors.append(message);
    previousHandler(type, context, message);
}

} // namespace

class tst_DesktopFile : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void tagsTopLevelWindows_data();
    void tagsTopLevelWindows();
    void tagsTopLevelWidgetsOnly();
    void leavesChildWindowsAlone();
    void leavesForeignWindowsAlone();
    void leavesOffscreenSurfacesAlone();
    void recreatedWindowTakesTheNewName();
    void leavesTheRootWindowAlone();

private:
    // Returns once the server has handled all of the application's requests
    // and the application has seen every error they caused.
    bool syncWithApplication();
    X11Client::Property tagOf(WId window);

    X11Client client;
    QScopedPointer<PropertyNotifyRecorder> recorder;
    xcb_atom_t desktopFileProperty = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
};

bool tst_DesktopFile::syncWithApplication()
{
    X11Client::roundTrip(TestQt::applicationConnection());
    return recorder->waitForEverythingBefore(client);
}

X11Client::Property tst_DesktopFile::tagOf(WId window)
{
    // A missed sync must fail the test, not pass for "no property".
    if (!QTest::qVerify(syncWithApplication(), "syncWithApplication()", "", __FILE__, __LINE__))
        return X11Client::Property();
    return client.property(xcb_window_t(window), desktopFileProperty);
}

void tst_DesktopFile::initTestCase()
{
    QVERIFY(client.isConnected());
    recorder.reset(new PropertyNotifyRecorder);
    desktopFileProperty = client.atom("_KDE_NET_WM_DESKTOP_FILE");
    utf8String = client.atom("UTF8_STRING");
    previousHandler = qInstallMessageHandler(recordXcbErrors);
}

void tst_DesktopFile::cleanup()
{
    QGuiApplication::setDesktopFileName(QString());
    QVERIFY(syncWithApplication());
    const QStringList errors = std::exchange(xcbErrors, QStringList());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void tst_DesktopFile::tagsTopLevelWindows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected"); // null: no property at all

    QTest::newRow("plain") << QStringLiteral("org.zel.Editor") << QByteArray("org.zel.Editor");
    QTest::newRow("suffix stripped") << QStringLiteral("org.zel.Editor.desktop") << QByteArray("org.zel.Editor");
    QTest::newRow("suffix in another case kept")
        << QStringLiteral("org.zel.Editor.DESKTOP") << QByteArray("org.zel.Editor.DESKTOP");
    QTest::newRow("suffix elsewhere kept")
        << QStringLiteral("org.zel.desktop.Editor") << QByteArray("org.zel.desktop.Editor");
    QTest::newRow("one suffix stripped") << QStringLiteral("editor.desktop.desktop") << QByteArray("editor.desktop");
    QTest::newRow("UTF-8") << QString::fromUtf8("r\xc3\xa9" "dacteur-\xe6\x96\x87.desktop")
                           << QByteArray("r\xc3\xa9" "dacteur-\xe6\x96\x87");
    QTest::newRow("suffix alone") << QStringLiteral(".desktop") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();

    // One property request must carry the whole name. The server refuses a
    // longer one; one longer than xcb sends would close the connection.
    const qint64 limit = qint64(xcb_get_maximum_request_length(TestQt::applicationConnection())) * 4;
    const int longest = int(limit - 24 - 4); // request header, big-request length word
    QTest::newRow("longest name one request carries")
        << QString(longest, QLatin1Char('n')) << QByteArray(longest, 'n');
    QTest::newRow("one byte too long for the server") << QString(longest + 1, QLatin1Char('n')) << QByteArray();
    QTest::newRow("too long for xcb") << QString(int(limit), QLatin1Char('n')) << QByteArray();
}

void tst_DesktopFile::tagsTopLevelWindows()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);

    QGuiApplication::setDesktopFileName(name);
    QWindow window;
    window.create();
    const X11Client::Property tag = tagOf(window.winId());
    QVERIFY(!xcb_connection_has_error(TestQt::applicationConnection()));
    if (expected.isNull()) {
        QVERIFY(!tag.exists);
        return;
    }
    QVERIFY(tag.exists);
    QCOMPARE(tag.type, utf8String);
    QCOMPARE(tag.format, 8);
    // Exact bytes and length: no terminating zero.
    QCOMPARE(tag.value.size(), expected.size());
    QVERIFY(tag.value == expected);
}

void tst_DesktopFile::tagsTopLevelWidgetsOnly()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Widgets.desktop"));
    QWidget top;
    auto *child = new QWidget(&top);
    child->setAttribute(Qt::WA_NativeWindow);
    const WId topId = top.winId();
    const WId childId = child->winId();
    QVERIFY(childId != topId);
    QCOMPARE(tagOf(topId).value, QByteArray("org.zel.Widgets"));
    QVERIFY(!tagOf(childId).exists);
}

void tst_DesktopFile::leavesChildWindowsAlone()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Editor"));
    QWindow parent;
    QWindow child(&parent);
    child.create();
    QVERIFY(child.handle());
    QVERIFY(!child.isTopLevel());
    QVERIFY(tagOf(parent.winId()).exists);
    QVERIFY(!tagOf(child.winId()).exists);
}

void tst_DesktopFile::leavesForeignWindowsAlone()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Editor"));
    const xcb_window_t other = client.createWindow();
    QScopedPointer<QWindow> foreign(QWindow::fromWinId(WId(other)));
    QVERIFY(foreign && foreign->handle());
    // Top-level like any window of our own: only its kind tells it apart.
    QVERIFY(foreign->isTopLevel());
    QWindow own;
    own.create();
    QVERIFY(tagOf(own.winId()).exists);
    QVERIFY(!tagOf(WId(other)).exists);
    foreign.reset();
    client.destroyWindow(other);
}

void tst_DesktopFile::leavesOffscreenSurfacesAlone()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Editor"));
    QVERIFY(syncWithApplication());
    const QList<xcb_window_t> before = client.windowsWithProperty(desktopFileProperty);

    QOffscreenSurface surface;
    surface.create();
    QVERIFY(surface.isValid());
    // A surface of its own, not Qt's fallback of a hidden window.
    QVERIFY(surface.handle());
    QVERIFY(syncWithApplication());
    QCOMPARE(client.windowsWithProperty(desktopFileProperty), before);

    // The same look finds a window that is tagged.
    QWindow window;
    window.create();
    QVERIFY(syncWithApplication());
    QCOMPARE(client.windowsWithProperty(desktopFileProperty), before + QList<xcb_window_t>{xcb_window_t(window.winId())});
}

void tst_DesktopFile::recreatedWindowTakesTheNewName()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.First"));
    QWindow window;
    window.create();
    const xcb_window_t first = xcb_window_t(window.winId());
    QCOMPARE(tagOf(first).value, QByteArray("org.zel.First"));

    // A new name is for windows created afterwards.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Second.desktop"));
    QCOMPARE(tagOf(first).value, QByteArray("org.zel.First"));

    // Destroying the surface writes nothing on its way out.
    client.selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    client.takeEvents();
    window.destroy();
    QVERIFY(syncWithApplication());
    bool destroyed = false;
    for (const QByteArray &raw : client.takeEvents()) {
        const auto *event = reinterpret_cast<const xcb_generic_event_t *>(raw.constData());
        if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
            destroyed = destroyed || reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == first;
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            QVERIFY(!(notify->window == first && notify->atom == desktopFileProperty));
        }
    }
    QVERIFY(destroyed);

    window.create();
    QVERIFY(xcb_window_t(window.winId()) != first);
    QCOMPARE(tagOf(window.winId()).value, QByteArray("org.zel.Second"));
}

void tst_DesktopFile::leavesTheRootWindowAlone()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zel.Screenshot"));
    QVERIFY(!tagOf(WId(client.root())).exists);

    // The old screenshot idiom (Qt 5 only), and a desktop widget of the
    // application's own: both wrap the root window.
    if (TestQt::hasDesktopWidget())
        QCOMPARE(xcb_window_t(TestQt::desktopWidgetId()), client.root());
    QWidget desktop(nullptr, Qt::Desktop);
    QCOMPARE(xcb_window_t(desktop.winId()), client.root());
    QVERIFY(!tagOf(WId(client.root())).exists);

    // Windows of the application are tagged all the same.
    QWidget top;
    QCOMPARE(tagOf(top.winId()).value, QByteArray("org.zel.Screenshot"));
}

QTEST_MAIN(tst_DesktopFile)
#include "tst_desktopfile.moc"
