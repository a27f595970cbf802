// An application started with QT_QPA_PLATFORMTHEME=zel gets our theme through
// Qt's own plugin loading, constructed and set up in the documented order.

#include "loadedtheme.h"
#include "testenvironment.h"
#include "testqt.h"
#include "zelurlhandler.h"

#include <QApplication>
#include <QMetaMethod>
#include <QtCore/private/qobject_p.h>
#include <QtTest>

class tst_Loading : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                   "[Qt]\nglobalStrut\\width=12\nglobalStrut\\height=7\nstyle=Fusion\n");
    }

private Q_SLOTS:
    void initTestCase();
    void themeIsOurs();
    void metaObject();
    void constructionApplied();
    void globalStrutApplied();
    void deferredSetUp();
    void everyWidgetClassGetsThePalette();

private:
    QString applicationFontAtStart;
    bool monitorBeforeEventLoop = true;
    bool handlerBeforeEventLoop = false;
};

void tst_Loading::initTestCase()
{
    // QTEST_MAIN has only just made the application: the event loop has not run.
    applicationFontAtStart = QApplication::font().toString();
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(theme);
    monitorBeforeEventLoop = theme->settingsMonitor != nullptr;
    handlerBeforeEventLoop = theme->urlHandler != nullptr;
}

void tst_Loading::themeIsOurs()
{
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(theme);
    auto *object = dynamic_cast<QObject *>(QGuiApplicationPrivate::platformTheme());
    QVERIFY(object);
    QCOMPARE(object->qt_metacast("ZelPlatformTheme"), static_cast<void *>(theme));
    QCOMPARE(object->qt_metacast("QGenericUnixTheme"), static_cast<void *>(static_cast<QGenericUnixTheme *>(theme)));
    QCOMPARE(object->qt_metacast("QObject"), static_cast<void *>(object));
    QCOMPARE(object->qt_metacast("QPlatformTheme"), nullptr);
    QVERIFY(!object->parent());
}

void tst_Loading::metaObject()
{
    const QMetaObject *meta = dynamic_cast<QObject *>(QGuiApplicationPrivate::platformTheme())->metaObject();
    QCOMPARE(meta->className(), "ZelPlatformTheme");
    QCOMPARE(meta->superClass(), &QObject::staticMetaObject);
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
    const QMetaMethod postInit = meta->method(meta->methodOffset());
    QCOMPARE(postInit.methodSignature(), QByteArray("postInit()"));
    QCOMPARE(postInit.methodType(), QMetaMethod::Slot);
    QCOMPARE(postInit.access(), QMetaMethod::Private);
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
}

void tst_Loading::constructionApplied()
{
    ZelPlatformTheme *theme = loadedTheme();
    // The application font is the theme's from the first moment on.
    QCOMPARE(applicationFontAtStart, theme->systemFont.toString());
    QCOMPARE(theme->systemFont, QFont(QStringLiteral("Verdana"), 10));
    QCOMPARE(theme->styleName, QStringLiteral("Fusion"));

    const QObjectPrivate *app = QObjectPrivate::get(QCoreApplication::instance());
    const bool filterInstalled = app->extraData && app->extraData->eventFilters.contains(theme);
    QCOMPARE(filterInstalled, QGuiApplication::platformName() == QLatin1String("xcb"));
}

void tst_Loading::globalStrutApplied()
{
    if (!TestQt::hasGlobalStrut())
        QSKIP("Qt 6 has no global strut: the theme keeps the setting and applies nothing");
    QCOMPARE(TestQt::applicationGlobalStrut(), QSize(12, 7));
}

void tst_Loading::deferredSetUp()
{
    // The help handler is there from the application's constructor on, so that
    // one the application registers itself comes later and replaces it; only
    // the monitor waits for the event loop.
    QVERIFY(!monitorBeforeEventLoop);
    QVERIFY(handlerBeforeEventLoop);
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(theme->urlHandler);
    QTRY_COMPARE(theme->settingsMonitor != nullptr, QGuiApplication::platformName() == QLatin1String("xcb"));
    QVERIFY(!theme->urlHandler->parent());
}

void tst_Loading::everyWidgetClassGetsThePalette()
{
    // Qt hands the theme's palette to these classes separately from the
    // application palette; all of them must show the same colours.
    const ZelPlatformTheme *theme = loadedTheme();
    const char *const classes[] = {"QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView",
                                   "QAbstractItemView", "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox",
                                   "QMenu", "QMenuBar", "QTextEdit", "QTextControl", "QLineEdit"};
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (const char *className : classes) {
        const QPalette palette = QApplication::palette(className);
        for (QPalette::ColorGroup group : groups) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto r = QPalette::ColorRole(role);
                if (palette.color(group, r) != theme->systemPalette.color(group, r)
                    || QApplication::palette().color(group, r) != theme->systemPalette.color(group, r))
                    QFAIL(qPrintable(QStringLiteral("%1: group %2, role %3 differs").arg(QLatin1String(className)).arg(group).arg(role)));
            }
        }
    }
}

QTEST_MAIN(tst_Loading)
#include "tst_loading.moc"
