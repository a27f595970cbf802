// A running QApplication under the theme re-reads its settings when the
// desktop changes or deletes "_QT_SETTINGS_TIMESTAMP_" plus the display name
// on the root window, and for nothing else.

#include "loadedtheme.h"
#include "propertynotifyrecorder.h"
#include "qtversion.h"
#include "testenvironment.h"
#include "themecontract.h"
#include "toolkitsettingswriter.h"
#include "x11client.h"

#include <QApplication>
#include <QLibrary>
#include <QPointer>
#include <QStyle>
#include <QWindow>
#include <QtTest>

namespace {

const ToolkitSettingsWriter::Version initial = {
    QStringLiteral("Fusion"), QStringLiteral("DejaVu Sans,10,-1,5,50,0,0,0,0,0"), QColor(0x33, 0x66, 0x99)};

QColor windowColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
}

enum Target { RootWindow, ApplicationWindow, RootWindowBySendEvent };

} // namespace

Q_DECLARE_METATYPE(Target)

class tst_SettingsReload : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        ToolkitSettingsWriter::write(initial);
    }

private Q_SLOTS:
    void initTestCase();
    void settingsAtomNamesTheDisplay();
    void reloadsOnEveryChange();
    void ignoresOtherNotifications_data();
    void ignoresOtherNotifications();

private:
    X11Client client;
    QScopedPointer<PropertyNotifyRecorder> recorder;
    xcb_atom_t settingsProperty = XCB_ATOM_NONE;
};

void tst_SettingsReload::initTestCase()
{
    QVERIFY(client.isConnected());
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(theme);
    // Installed before the theme's monitor, so that it runs after it.
    QVERIFY(!theme->settingsMonitor);
    recorder.reset(new PropertyNotifyRecorder);
    QTRY_VERIFY(theme->settingsMonitor);
    settingsProperty = client.atom(settingsPropertyName());
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QCOMPARE(windowColor(), initial.color);
}

void tst_SettingsReload::settingsAtomNamesTheDisplay()
{
    QLibrary module(themeModulePath());
    const auto *exported = reinterpret_cast<const xcb_atom_t *>(module.resolve("settingsAtom"));
    QVERIFY2(exported, qPrintable(module.errorString()));
    QVERIFY(settingsProperty != XCB_ATOM_NONE);
    QCOMPARE(*exported, settingsProperty);
}

void tst_SettingsReload::reloadsOnEveryChange()
{
    const xcb_window_t root = client.root();

    // A new property.
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("Windows"), QStringLiteral("DejaVu Serif,13,-1,5,50,0,0,0,0,0"), QColor(0xaa, 0x22, 0x00)}));
    client.setProperty(root, settingsProperty, "1");
    QTRY_COMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(QApplication::font().pointSize(), 13);
    QCOMPARE(windowColor(), QColor(0xaa, 0x22, 0x00));
    // The monitor let the notification through to the filters after it.
    QCOMPARE(recorder->count(root, settingsProperty), 1);

    // A new value. The unknown style leaves the style alone, so the palette
    // can only have followed through the reported theme change.
    QPointer<QStyle> windowsStyle = QApplication::style();
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("NoSuchStyle"), QStringLiteral("DejaVu Sans Mono,15,-1,5,50,0,0,0,0,0"), QColor(0x00, 0xaa, 0x22)}));
    client.setProperty(root, settingsProperty, "2");
    QTRY_COMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(QApplication::font().pointSize(), 15);
    QCOMPARE(windowColor(), QColor(0x00, 0xaa, 0x22));
    QVERIFY(windowsStyle);
    QCOMPARE(QApplication::style(), windowsStyle.data());

    // The property deleted.
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("Fusion"), QStringLiteral("DejaVu Sans,11,-1,5,50,0,0,0,0,0"), QColor(0x22, 0x00, 0xaa)}));
    client.deleteProperty(root, settingsProperty);
    QTRY_COMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    QVERIFY(!windowsStyle);
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QApplication::font().pointSize(), 11);
    QCOMPARE(windowColor(), QColor(0x22, 0x00, 0xaa));
    QCOMPARE(recorder->count(root, settingsProperty), 3);
}

void tst_SettingsReload::ignoresOtherNotifications_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<Target>("target");

    const QByteArray display = qgetenv("DISPLAY");
    QTest::newRow("another property") << QByteArrayLiteral("_ZEL_TEST_OTHER") << RootWindow;
    QTest::newRow("the prefix alone") << QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") << RootWindow;
    QTest::newRow("another display string for the same display")
        << QByteArray("_QT_SETTINGS_TIMESTAMP_" + display + ".0") << RootWindow;
    QTest::newRow("an application window") << settingsPropertyName() << ApplicationWindow;
    QTest::newRow("sent with SendEvent") << settingsPropertyName() << RootWindowBySendEvent;
}

void tst_SettingsReload::ignoresOtherNotifications()
{
    QFETCH(QByteArray, property);
    QFETCH(Target, target);

    ZelPlatformTheme *theme = loadedTheme();
    QPointer<QStyle> style = QApplication::style();
    const QString styleName = theme->styleName;
    const QFont font = QApplication::font();
    const QColor color = windowColor();
    QVERIFY(ToolkitSettingsWriter::write(ToolkitSettingsWriter::unused()));

    // Qt listens to property changes on its own windows; the request that says
    // so must have reached the server first.
    QWindow window;
    window.create();
    X11Client::roundTrip(TestQt::applicationConnection());

    const xcb_atom_t atom = client.atom(property);
    xcb_window_t notified = client.root();
    uint8_t responseType = XCB_PROPERTY_NOTIFY;
    switch (target) {
    case RootWindow:
        client.setProperty(client.root(), atom, "1");
        break;
    case ApplicationWindow:
        notified = xcb_window_t(window.winId());
        client.setProperty(notified, atom, "1");
        break;
    case RootWindowBySendEvent:
        client.sendPropertyNotify(client.root(), atom);
        responseType |= 0x80;
        break;
    }
    QVERIFY(recorder->waitForEverythingBefore(client));

    // The notification went through every filter; the theme did not act on it.
    QCOMPARE(recorder->count(notified, atom, responseType), 1);
    QCOMPARE(theme->styleName, styleName);
    QVERIFY(style);
    QCOMPARE(QApplication::style(), style.data());
    QCOMPARE(QApplication::font(), font);
    QCOMPARE(windowColor(), color);
}

QTEST_MAIN(tst_SettingsReload)
#include "tst_settingsreload.moc"
