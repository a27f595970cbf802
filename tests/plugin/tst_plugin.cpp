// The module as Qt's plugin loader sees it: its metadata, its one instance per
// process and the themes it hands out. The test opens the built module itself
// and runs under Qt's generic theme, so the module is loaded exactly once.

#include "testenvironment.h"
#include "testqt.h"
#include "themecontract.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QtTest>
#include <qpa/qplatformtheme.h>
#include <qpa/qplatformthemeplugin.h>

// Checks the built theme module from three sides: the metadata embedded in the file, the plugin
// object its entry point returns, and the symbols and libraries that nm and readelf list for it.
// initTestCase has to run first, because the path and the function address it stores are used by
// the tests after it. The entry point hands out one shared plugin object and makes a new one once
// that is deleted, so tests may delete it or leave it for the next one. cleanupTestCase deletes
// whichever object is current at the end.
class tst_Plugin : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls this before it constructs the application object, so the isolation is in place
    // when Qt starts up.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void metadata();
    void instanceIsSharedUntilDeleted();
    void metacast();
    void createIgnoresKeyAndParameters_data();
    void createIgnoresKeyAndParameters();
    void exportsOnlyPluginEntryPoints();
    void needsNoX11Extras();
    void cleanupTestCase();

private:
    // Filled in by initTestCase and handed to the loader, nm and readelf.
    QString modulePath;
    using InstanceFunction = QObject *(*)();
    // Points into the loaded module, so it may be called only while the module stays mapped.
    InstanceFunction instanceFunction = nullptr;
};

void tst_Plugin::initTestCase()
{
    modulePath = themeModulePath();
    QVERIFY(QFile::exists(modulePath));
    // Destroying a QLibrary does not unload its file; only unload() does. The address resolved
    // here therefore stays callable after this function returns.
    QLibrary library(modulePath);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    // resolve() returns a generic function pointer, or null when the symbol is missing, so the
    // cast has to match the entry point's real signature.
    instanceFunction = reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instanceFunction);
}

void tst_Plugin::metadata()
{
    // Only the metadata is asked for, never instance(), so no plugin object is made here.
    QPluginLoader loader(modulePath);
    const QJsonObject meta = loader.metaData();
    // Qt's factory loader skips plugins whose IID is not the one it looks for, so this string has
    // to match to the letter.
    QCOMPARE(meta.value(QLatin1String("IID")).toString(),
             QStringLiteral("org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1"));
    QCOMPARE(meta.value(QLatin1String("className")).toString(), QStringLiteral("ZelPlatformThemePlugin"));
    const QJsonObject userData = meta.value(QLatin1String("MetaData")).toObject();
    // The whole key list is compared: a further entry in the metadata fails as well as a missing
    // one.
    QCOMPARE(userData.keys(), QStringList{QStringLiteral("Keys")});
    QCOMPARE(userData.value(QLatin1String("Keys")).toArray(), QJsonArray{QStringLiteral("zel")});

    // The blob as Qt's export mechanism writes it.
    QFile module(modulePath);
    QVERIFY(module.open(QIODevice::ReadOnly));
    QVERIFY(module.readAll().contains("QTMETADATA !"));
}

void tst_Plugin::instanceIsSharedUntilDeleted()
{
    // A QPointer turns null when its object is destroyed, which is how the deletion below is
    // confirmed.
    QPointer<QObject> first = instanceFunction();
    QVERIFY(first);
    QCOMPARE(instanceFunction(), first.data());
    QVERIFY(!first->parent());
    QCOMPARE(first->metaObject()->className(), "ZelPlatformThemePlugin");

    delete first.data();
    QVERIFY(first.isNull());
    // The new object is not compared with the old address, since the allocator may hand out the
    // same memory again.
    QPointer<QObject> second = instanceFunction();
    QVERIFY(second);
    QCOMPARE(instanceFunction(), second.data());
    delete second.data();
}

void tst_Plugin::metacast()
{
    QObject *plugin = instanceFunction();
    QCOMPARE(plugin->qt_metacast(nullptr), nullptr);
    // The results are compared as bare addresses: a cast to the class itself and one to its base
    // both give the object's own address.
    QCOMPARE(plugin->qt_metacast("ZelPlatformThemePlugin"), static_cast<void *>(plugin));
    QCOMPARE(plugin->qt_metacast("QPlatformThemePlugin"), static_cast<void *>(plugin));
    QCOMPARE(plugin->qt_metacast("SomethingElse"), nullptr);
    const QMetaObject *meta = plugin->metaObject();
    // methodOffset() counts the inherited methods, so equality with methodCount() means the class
    // adds no signals, slots or invokables; the next line does the same for properties.
    QCOMPARE(meta->methodCount(), meta->methodOffset());
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
}

void tst_Plugin::createIgnoresKeyAndParameters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("zel") << QStringLiteral("zel") << QStringList();
    // This key is not in the module's metadata; calling create() directly bypasses Qt's matching
    // of keys.
    QTest::newRow("other key") << QStringLiteral("fusion") << QStringList();
    QTest::newRow("empty key") << QString() << QStringList();
    QTest::newRow("parameters") << QStringLiteral("zel") << QStringList{QStringLiteral("a"), QStringLiteral("b=1")};
}

void tst_Plugin::createIgnoresKeyAndParameters()
{
    QFETCH(QString, key);
    QFETCH(QStringList, parameters);
    auto *plugin = qobject_cast<QPlatformThemePlugin *>(instanceFunction());
    QVERIFY(plugin);

    // The caller owns what create() returns, so each theme gets its own scoped pointer.
    QScopedPointer<QPlatformTheme> first(plugin->create(key, parameters));
    QScopedPointer<QPlatformTheme> second(plugin->create(key, parameters));
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first.data() != second.data());
    // QPlatformTheme is not a QObject, so the way to the meta object is a cast across to the
    // theme's other base.
    auto *object = dynamic_cast<QObject *>(first.data());
    QVERIFY(object);
    QCOMPARE(object->metaObject()->className(), "ZelPlatformTheme");
    // A theme answers from the end of its construction on.
    QCOMPARE(first->themeHint(QPlatformTheme::StyleNames).toStringList().value(0), QStringLiteral("ZelPlastique"));
}

void tst_Plugin::exportsOnlyPluginEntryPoints()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), modulePath});
    if (!nm.waitForStarted())
        QSKIP("nm is not available");
    QVERIFY(nm.waitForFinished());
    QStringList symbols;
    const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // A line such as "0000000000001130 T qt_plugin_instance" splits into three fields:
        // address, type and name. Only global code (T), zeroed data (B) and initialised data (D)
        // are collected; weak symbols have other letters.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The sanitizer build adds its own "__odr_asan." companions.
        if (fields.size() == 3 && (fields.at(1) == "T" || fields.at(1) == "B" || fields.at(1) == "D")
            && !fields.at(2).startsWith("__odr_asan"))
            symbols.append(QString::fromLatin1(fields.at(2)));
    }
    // These three mark section boundaries and come from the linker, not from the module's sources.
    symbols.removeAll(QStringLiteral("__bss_start"));
    symbols.removeAll(QStringLiteral("_edata"));
    symbols.removeAll(QStringLiteral("_end"));
    symbols.sort();
    QStringList expected = TestQt::pluginEntryPoints();
    expected.append(QStringLiteral("settingsAtom"));
    // Both lists are sorted, so the comparison does not depend on nm's order but still catches
    // extra, missing and repeated names.
    expected.sort();
    QCOMPARE(symbols, expected);
}

void tst_Plugin::needsNoX11Extras()
{
    // Every application loads what the module needs; the X connection comes
    // from the platform's native interface, not from one more library.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), modulePath});
    if (!readelf.waitForStarted())
        QSKIP("readelf is not available");
    QVERIFY(readelf.waitForFinished());
    QStringList needed;
    const QList<QByteArray> lines = readelf.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // From "Shared library: [libQt5Gui.so.5]" mid() keeps what follows the bracket and
        // chopped(1) drops the closing one, leaving "libQt5Gui.so.5".
        if (line.contains("(NEEDED)"))
            needed.append(QString::fromLatin1(line.mid(line.indexOf('[') + 1).chopped(1)));
    }
    const QString major = QString::number(QT_VERSION_MAJOR);
    // arg() replaces both %1 with the major version. Finding the Gui library first shows that the
    // output was parsed; with an empty list the check below would pass for nothing.
    QVERIFY2(needed.contains(QStringLiteral("libQt%1Gui.so.%1").arg(major)), qPrintable(needed.join(QLatin1Char(' '))));
    QVERIFY2(!needed.contains(QStringLiteral("libQt%1X11Extras.so.%1").arg(major)), qPrintable(needed.join(QLatin1Char(' '))));
}

void tst_Plugin::cleanupTestCase()
{
    // Outside Qt's loader nobody else owns the instance.
    delete instanceFunction();
}

QTEST_MAIN(tst_Plugin)
#include "tst_plugin.moc"
