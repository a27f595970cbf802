// Without a status-notifier host on the session bus (its watcher runs, but no
// panel shows items) and without a classic X11 tray, an application under the
// theme gets no platform tray icon, in any session.

#include "classictray.h"
#include "loadedtheme.h"
#include "statusnotifierwatcher.h"
#include "testenvironment.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformsystemtrayicon.h>

class tst_TrayIconWithoutHost : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void noTrayIcon_data();
    void noTrayIcon();

private:
    StatusNotifierWatcher watcher{false};
};

void tst_TrayIconWithoutHost::initTestCase()
{
    QVERIFY(loadedTheme());
    QVERIFY(watcher.publish());
    QVERIFY(!classicTrayFound());
}

void tst_TrayIconWithoutHost::noTrayIcon_data()
{
    QTest::addColumn<QByteArray>("session"); // null: unset
    QTest::newRow("no session") << QByteArray();
    QTest::newRow("mobile session") << QByteArray("zel-mobile");
}

void tst_TrayIconWithoutHost::noTrayIcon()
{
    QFETCH(QByteArray, session);
    if (session.isNull())
        qunsetenv("DESKTOP_SESSION");
    else
        qputenv("DESKTOP_SESSION", session);
    QScopedPointer<QPlatformSystemTrayIcon> icon(loadedTheme()->createPlatformSystemTrayIcon());
    QVERIFY(!icon);
}

QTEST_MAIN(tst_TrayIconWithoutHost)
#include "tst_trayicon_nohost.moc"
