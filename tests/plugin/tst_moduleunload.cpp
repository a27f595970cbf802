// The module really unloaded and loaded again in one process (Qt's own theme
// loading is not involved here, so nothing else holds it): every load gives
// working themes, and nothing of the module stays mapped once unloaded.

#include "testenvironment.h"
#include "themecontract.h"

#include <QApplication>
#include <QFile>
#include <QPluginLoader>
#include <QPointer>
#include <QWidget>
#include <QtTest>
#include <qpa/qplatformtheme.h>
#include <qpa/qplatformthemeplugin.h>

namespace {

bool moduleMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

} // namespace

class tst_ModuleUnload : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nwheelScrollLines=9\n");
    }

private Q_SLOTS:
    void unloadAndLoadAgain();
};

void tst_ModuleUnload::unloadAndLoadAgain()
{
    const QString module = themeModulePath();
    QVERIFY(!moduleMapped(module));
    for (int round = 0; round < 3; ++round) {
        QPluginLoader loader(module);
        // Qt 5 keeps plugins mapped by default; ask for a real unload.
        loader.setLoadHints(QLibrary::LoadHints());
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        auto *plugin = qobject_cast<QPlatformThemePlugin *>(loader.instance());
        QVERIFY(plugin);
        {
            QScopedPointer<QPlatformTheme> theme(plugin->create(QStringLiteral("zel"), QStringList()));
            QVERIFY(theme);
            QCOMPARE(theme->themeHint(QPlatformTheme::WheelScrollLines).toInt(), 9);
            // A window while the theme exists: on X11 its event filter tags it.
            QWidget window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
        }
        QVERIFY(loader.unload());
        QVERIFY(!moduleMapped(module));
    }
}

QTEST_MAIN(tst_ModuleUnload)
#include "tst_moduleunload.moc"
