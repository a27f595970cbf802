// Without widgets there is nothing to switch: a QGuiApplication under the
// theme lets the desktop's settings notifications pass without re-reading
// anything or reporting a theme change.

#include "loadedtheme.h"
#include "propertynotifyrecorder.h"
#include "testenvironment.h"
#include "themecontract.h"
#include "toolkitsettingswriter.h"
#include "x11client.h"

#include <QGuiApplication>
#include <QtTest>

class tst_SettingsReloadGuiApplication : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        ToolkitSettingsWriter::write(
            {QStringLiteral("Fusion"), QStringLiteral("DejaVu Sans,10,-1,5,50,0,0,0,0,0"), QColor(0x33, 0x66, 0x99)});
    }

private Q_SLOTS:
    void neverReloads();
};

void tst_SettingsReloadGuiApplication::neverReloads()
{
    QCOMPARE(QCoreApplication::instance()->metaObject()->className(), "QGuiApplication");
    X11Client client;
    QVERIFY(client.isConnected());
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(theme);
    QVERIFY(!theme->settingsMonitor);
    PropertyNotifyRecorder recorder;
    // The monitor is there all the same; only the reload declines.
    QTRY_VERIFY(theme->settingsMonitor);

    const QString styleName = theme->styleName;
    const QFont applicationFont = QGuiApplication::font();
    const QPalette palette = QGuiApplication::palette();
    QCOMPARE(applicationFont.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(palette.color(QPalette::Window), QColor(0x33, 0x66, 0x99));

    // Answers Qt has not been told of: a reported theme change would make the
    // application take them, and a re-read would overwrite them.
    const QFont untoldFont(QStringLiteral("DejaVu Serif"), 17);
    const QColor untoldColor(0x01, 0x02, 0x03);
    theme->systemFont = untoldFont;
    theme->systemPalette.setColor(QPalette::Window, untoldColor);

    const xcb_window_t root = client.root();
    const xcb_atom_t settingsProperty = client.atom(settingsPropertyName());
    const ToolkitSettingsWriter::Version changed = ToolkitSettingsWriter::unused();
    for (int step = 1; step <= 3; ++step) {
        QVERIFY(ToolkitSettingsWriter::write(changed));
        if (step < 3)
            client.setProperty(root, settingsProperty, QByteArray::number(step));
        else
            client.deleteProperty(root, settingsProperty);
        QVERIFY(recorder.waitForEverythingBefore(client));
        QCOMPARE(recorder.count(root, settingsProperty), step);

        QCOMPARE(theme->styleName, styleName);
        QCOMPARE(theme->systemFont, untoldFont);
        QCOMPARE(theme->systemPalette.color(QPalette::Window), untoldColor);
        QCOMPARE(QGuiApplication::font(), applicationFont);
        QCOMPARE(QGuiApplication::palette(), palette);
    }
}

int main(int argc, char *argv[])
{
    tst_SettingsReloadGuiApplication::initMain();
    QGuiApplication app(argc, argv);
    tst_SettingsReloadGuiApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsreload_guiapp.moc"
