// A running QApplication under the theme re-reads its settings when the
// desktop changes or deletes "_QT_SETTINGS_TIMESTAMP_" plus the display name
// on the root window, and for nothing else.

#include "loadedtheme.h"
#include "propertynotifyrecorder.h"
#include "testenvironment.h"
#include "testqt.h"
#include "themecontract.h"
#include "toolkitsettingswriter.h"
#include "x11client.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QStyle>
#include <QWindow>
#include <QtTest>

// The program is linked with -rdynamic and exports a global of the plugin's
// exported name, as an unrelated application might: the plugin must neither
// take it for its own nor write it.
const xcb_atom_t programsOwnValue = 0x5a454c;
// Not const, so a write from the plugin that bound to this definition would succeed and show up as
// a changed value. programsOwnGlobalUntouched() looks for exactly that once the reloads have run.
Q_DECL_EXPORT xcb_atom_t settingsAtom = programsOwnValue;

#if defined(__SANITIZE_ADDRESS__)
// Two globals of one name are the point here, not a fault of the build.
extern "C" Q_DECL_EXPORT const char *__asan_default_options()
{
    // The sanitizer's runtime asks for this string at start-up. Without it, it would report the
    // program's and the plugin's settingsAtom as a violation of the one-definition rule and end
    // the run.
    return "detect_odr_violation=0";
}
#endif

namespace {

// On disk before the application exists, so these are the values the theme starts with;
// initTestCase() checks the style and the colour against them.
const ToolkitSettingsWriter::Version initial = {
    QStringLiteral("Fusion"), QStringLiteral("DejaVu Sans,10,-1,5,50,0,0,0,0,0"), QColor(0x33, 0x66, 0x99)};

// Reads the palette Qt has adopted, not the one the theme holds, so it changes only once the
// theme's palette has reached the application.
QColor windowColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
}

// Where a notification goes and how. The first two change a real property and let the server
// notify; the last only sends the event, with no property changed.
enum Target { RootWindow, ApplicationWindow, RootWindowBySendEvent };

// An icon theme in the private home with one icon of a single colour.
bool writeIconTheme(const QString &name, const QColor &color)
{
    // The picture is as large as the index says (Size=16, Type=Fixed), so a request for 16x16
    // finds an exact match and draws it unscaled. The chain creates the directory first because
    // QImage::save() makes none.
    const QString directory = TestEnvironment::home() + QLatin1String("/.icons/") + name;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(color);
    return QDir().mkpath(directory + QLatin1String("/16x16/apps"))
        && TestEnvironment::writeFile(QLatin1String(".icons/") + name + QLatin1String("/index.theme"),
                                      "[Icon Theme]\nName=" + name.toUtf8()
                                          + "\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n")
        && icon.save(directory + QLatin1String("/16x16/apps/zel-test-icon.png"));
}

// Renders the icon afresh at each call, so an icon made earlier shows whether it follows a change
// of theme. Pixel (8, 8) lies in the middle of the 16x16 picture, away from its edges.
QColor drawnColor(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The events by which widgets learn that their style, font or palette changed.
class ChangeCounter : public QObject
{
public:
    // A type that was not seen has no entry, and value() then gives 0, which is what the checks
    // for "no such event" compare with.
    QMap<QEvent::Type, int> counts;

protected:
    // Counts only. The base class returns false, so the event still goes on to the widget, which
    // has to take up the new style, font or palette as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::ApplicationFontChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ThemeChange:
            ++counts[event->type()];
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The data rows derive their files from this one by text replacement. Each text they replace
// ("900", "#102030", "Sans,10", "Fusion") occurs here exactly once, so one replacement changes one
// setting; keep it so when adding keys.
const QByteArray baseSettings = "[Qt]\nstyle=Fusion\nfont=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\n"
                                "Palette\\active=#102030\ncursorFlashTime=900\n";

} // namespace

Q_DECLARE_METATYPE(Target)

class tst_SettingsReload : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the QApplication. The private environment has to
    // stand first, and the settings have to be written before the theme loads them.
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
    void applicationTakesUpTheReload();
    void onlyWhatChangedIsApplied_data();
    void onlyWhatChangedIsApplied();
    void programsOwnGlobalUntouched();

private:
    X11Client client;
    // Shared by the tests, with counts that add up over its life. reloadsOnEveryChange() therefore
    // expects 1 and later 3 for the settings property, which holds only while no earlier test
    // changes that property on the root window.
    QScopedPointer<PropertyNotifyRecorder> recorder;
    // Filled by initTestCase(); the tests after it use it to notify the theme.
    xcb_atom_t settingsProperty = XCB_ATOM_NONE;
};

// Nothing before the recorder's creation may run the event loop: the theme installs its monitor
// from there, and Qt calls the native event filter installed last first. The two checks of
// settingsMonitor, absent before and present after, prove that order.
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
    // Qt settles the icon theme at its first use, as an application with icons
    // does at once. The default theme is installed nowhere here, so Qt is told
    // its fallback.
    QCOMPARE(QIcon::themeName(), QStringLiteral("hicolor"));
}

void tst_SettingsReload::settingsAtomNamesTheDisplay()
{
    QLibrary module(themeModulePath());
    // The symbol is a variable, so resolve() gives its address and the atom is read through it.
    // The lookup is in the plugin's module, so it finds the plugin's variable and not the
    // program's of the same name.
    const auto *exported = reinterpret_cast<const xcb_atom_t *>(module.resolve("settingsAtom"));
    QVERIFY2(exported, qPrintable(module.errorString()));
    QVERIFY(settingsProperty != XCB_ATOM_NONE);
    // Atoms belong to the server, not to a connection: the test's client and the plugin get the
    // same number for the same name, so equal numbers mean equal names.
    QCOMPARE(*exported, settingsProperty);
}

// Creates, changes and deletes the property in turn, each step building on the state the last one
// left. The settings are written before each notification, because that is what makes the theme
// read them; the other way round it could read the old file.
void tst_SettingsReload::reloadsOnEveryChange()
{
    const xcb_window_t root = client.root();

    // A new property.
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("Windows"), QStringLiteral("DejaVu Serif,13,-1,5,50,0,0,0,0,0"), QColor(0xaa, 0x22, 0x00)}));
    client.setProperty(root, settingsProperty, "1");
    // Only this comparison waits. The font and the palette are compared straight after it, so they
    // have to be in place by the time the new style is.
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
    // The style does not change in this step, so the wait is on the font instead.
    QTRY_COMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(QApplication::font().pointSize(), 15);
    QCOMPARE(windowColor(), QColor(0x00, 0xaa, 0x22));
    // The pointer would be null had the style been deleted, even if another of the same kind had
    // taken its place. The same object must still be in use.
    QVERIFY(windowsStyle);
    QCOMPARE(QApplication::style(), windowsStyle.data());

    // The property deleted.
    QVERIFY(ToolkitSettingsWriter::write(
        {QStringLiteral("Fusion"), QStringLiteral("DejaVu Sans,11,-1,5,50,0,0,0,0,0"), QColor(0x22, 0x00, 0xaa)}));
    client.deleteProperty(root, settingsProperty);
    QTRY_COMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));
    // QApplication deletes the style it replaces, which clears the guarded pointer: the switch
    // back to Fusion really made a new style.
    QVERIFY(!windowsStyle);
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(QApplication::font().pointSize(), 11);
    QCOMPARE(windowColor(), QColor(0x22, 0x00, 0xaa));
    QCOMPARE(recorder->count(root, settingsProperty), 3);
}

// Each row differs from the notification that counts in one respect: the name of the property, the
// window, or the way it was sent.
void tst_SettingsReload::ignoresOtherNotifications_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<Target>("target");

    const QByteArray display = qgetenv("DISPLAY");
    QTest::newRow("another property") << QByteArrayLiteral("_ZEL_TEST_OTHER") << RootWindow;
    QTest::newRow("the prefix alone") << QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") << RootWindow;
    // With DISPLAY ":5" the name ends in ":5.0", which leads to the same display but is another
    // string and so another atom.
    QTest::newRow("another display string for the same display")
        << QByteArray("_QT_SETTINGS_TIMESTAMP_" + display + ".0") << RootWindow;
    QTest::newRow("an application window") << settingsPropertyName() << ApplicationWindow;
    QTest::newRow("sent with SendEvent") << settingsPropertyName() << RootWindowBySendEvent;
}

// Shows that something does not happen, which cannot be waited for. So the test puts other
// settings in the file, sends the notification, waits until it has passed through the application,
// and then compares everything with the values saved at the start.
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
    // Creates the native window without showing it, which is enough for it to have an id and to
    // receive property events.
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
        // The server sets the top bit of the type in events that come from SendEvent.
        // PropertyNotify is 28, so the recorder sees 28 | 0x80 = 156 and has to be asked for that
        // number.
        responseType |= 0x80;
        break;
    }
    // Waits for whatever the client caused up to here. Without it the comparisons below could pass
    // merely because the event had not arrived yet.
    QVERIFY(recorder->waitForEverythingBefore(client));

    // The notification went through every filter; the theme did not act on it.
    QCOMPARE(recorder->count(notified, atom, responseType), 1);
    QCOMPARE(theme->styleName, styleName);
    QVERIFY(style);
    QCOMPARE(QApplication::style(), style.data());
    QCOMPARE(QApplication::font(), font);
    QCOMPARE(windowColor(), color);
}

// Three reloads in sequence, with one icon created after the first and drawn again after each of
// the others. The steps depend on one another and cannot be reordered.
void tst_SettingsReload::applicationTakesUpTheReload()
{
    ZelPlatformTheme *theme = loadedTheme();
    QVERIFY(writeIconTheme(QStringLiteral("zel-test-red"), Qt::red));
    QVERIFY(writeIconTheme(QStringLiteral("zel-test-blue"), Qt::blue));
    const xcb_window_t root = client.root();

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=zel-test-red\nIconSize=32\n"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Fusion\ncursorFlashTime=1300\ndoubleClickInterval=410\n"
                                       "wheelScrollLines=7\nGUIEffects=general, fademenu\n"));
    client.setProperty(root, settingsProperty, "icons 1");
    QTRY_COMPARE(theme->iconThemeName, QStringLiteral("zel-test-red"));
    // The theme's own field changes first and Qt's icon theme follows, so each gets a wait of its
    // own.
    QTRY_COMPARE(QIcon::themeName(), QStringLiteral("zel-test-red"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("zel-test-icon"));
    QCOMPARE(drawnColor(icon), QColor(Qt::red));
    QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize), 32);
    QCOMPARE(QApplication::cursorFlashTime(), 1300);
    QCOMPARE(QApplication::doubleClickInterval(), 410);
    QCOMPARE(QApplication::wheelScrollLines(), 7);
    // The first file lists fademenu and the second animatecombo, so over the two reloads each
    // effect is seen both on and off.
    QVERIFY(QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));

    // The icon made before is drawn from the new theme.
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=zel-test-blue\nIconSize=24\n"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(),
                                       "[Qt]\nstyle=Fusion\ncursorFlashTime=1700\ndoubleClickInterval=290\n"
                                       "wheelScrollLines=2\nGUIEffects=general, animatecombo\n# a longer file\n"));
    client.setProperty(root, settingsProperty, "icons 2");
    QTRY_COMPARE(QIcon::themeName(), QStringLiteral("zel-test-blue"));
    QCOMPARE(drawnColor(icon), QColor(Qt::blue));
    QCOMPARE(drawnColor(QIcon::fromTheme(QStringLiteral("zel-test-icon"))), QColor(Qt::blue));
    QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize), 24);
    QCOMPARE(QApplication::cursorFlashTime(), 1700);
    QCOMPARE(QApplication::doubleClickInterval(), 290);
    QCOMPARE(QApplication::wheelScrollLines(), 2);
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    QVERIFY(QApplication::isEffectEnabled(Qt::UI_AnimateCombo));

    // An icon theme the application chose itself stays.
    QIcon::setThemeName(QStringLiteral("zel-test-red"));
    QVERIFY(TestEnvironment::writeFile(TestEnvironment::themeFilePath(), "[Variables]\nIconTheme=zel-test-blue\nIconSize=22\n# longer\n"));
    client.setProperty(root, settingsProperty, "icons 3");
    // The new icon size, 24 to 22, shows that this reload was applied. Only after that does an
    // unchanged icon theme name mean that the application's choice was respected.
    QTRY_COMPARE(QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize), 22);
    QCOMPARE(QIcon::themeName(), QStringLiteral("zel-test-red"));
    QCOMPARE(drawnColor(icon), QColor(Qt::red));
}

// The flags say which of style, font and palette must differ after the reload; each row from "the
// palette" on changes exactly one of them.
void tst_SettingsReload::onlyWhatChangedIsApplied_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("newStyle");
    QTest::addColumn<bool>("newFont");
    QTest::addColumn<bool>("newPalette");
    QTest::newRow("the same files again") << baseSettings << false << false << false;
    // The same four keys in another order below a comment line. The leading '#' is also how
    // onlyWhatChangedIsApplied() recognises this row.
    QTest::newRow("the same settings written otherwise")
        << QByteArray("# rewritten\n[Qt]\ncursorFlashTime=900\nPalette\\active=#102030\nstyle=Fusion\n"
                      "font=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\n")
        << false << false << false;
    // A cursor flash time of 700 instead of 900 is a real change, so a theme change may be
    // reported, but no font or palette event may come of it.
    QTest::newRow("a hint") << QByteArray(baseSettings).replace("900", "700") << false << false << false;
    QTest::newRow("the palette") << QByteArray(baseSettings).replace("#102030", "#302010") << false << false << true;
    QTest::newRow("the font") << QByteArray(baseSettings).replace("Sans,10", "Serif,10") << false << true << false;
    QTest::newRow("the style") << QByteArray(baseSettings).replace("Fusion", "Windows") << true << false << false;
}

void tst_SettingsReload::onlyWhatChangedIsApplied()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, newStyle);
    QFETCH(bool, newFont);
    QFETCH(bool, newPalette);
    ZelPlatformTheme *theme = loadedTheme();
    const xcb_window_t root = client.root();
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Text"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Waits on the theme's count of reloads, not on a visible effect, because some rows have none.
    // It also demands exactly one reload for each notification.
    const auto reloadWith = [&](const QByteArray &contents) {
        const int reloads = theme->reloadsRun;
        QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), contents));
        // The value is the same every time; the server notifies of each write to a property,
        // whether or not its value differs.
        client.setProperty(root, settingsProperty, "same or not");
        QTRY_COMPARE(theme->reloadsRun, reloads + 1);
        // What the reload posted, Qt 6's palettes for child widgets among it.
        QCoreApplication::sendPostedEvents();
    };
    // Brings every row to the same starting point, whatever style, font or palette the row before
    // it left behind.
    reloadWith(baseSettings);
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("fusion"));

    // Guarded, because a replaced style is deleted and a new one might be given the same address.
    // The pointer is then null and the comparison below still sees a difference.
    const QPointer<QStyle> style = QApplication::style();
    const QFont font = QApplication::font();
    // The first colour of the list is the text's.
    const auto textColor = [] { return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText); };
    const QColor color = textColor();
    // The filters go in after the first reload, so the counts cover only the reload under test.
    ChangeCounter counter;
    window.installEventFilter(&counter);
    label->installEventFilter(&counter);
    reloadWith(settings);

    QCOMPARE(QApplication::style() != style.data(), newStyle);
    QCOMPARE(QApplication::font() != font, newFont);
    QCOMPARE(textColor() != color, newPalette);
    // Checked in every row: the child widget must agree with the application after a change as
    // well as without one.
    QCOMPARE(label->font(), QApplication::font());
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), textColor());
    const bool sameSettings = settings == baseSettings || settings.startsWith('#');
    if (sameSettings) {
        // Nothing any widget sees, not even the theme change.
        for (QEvent::Type type : {QEvent::StyleChange, QEvent::FontChange, QEvent::PaletteChange,
                                  QEvent::ApplicationFontChange, QEvent::ApplicationPaletteChange,
                                  QEvent::ThemeChange})
            QCOMPARE(counter.counts.value(type), 0);
    }
    // Applies to the hint, font and style rows too: a new style, for example, must not bring a
    // palette change with it.
    if (!newPalette) {
        QCOMPARE(counter.counts.value(QEvent::PaletteChange), 0);
        QCOMPARE(counter.counts.value(QEvent::ApplicationPaletteChange), 0);
    }
    if (!newFont) {
        QCOMPARE(counter.counts.value(QEvent::FontChange), 0);
        QCOMPARE(counter.counts.value(QEvent::ApplicationFontChange), 0);
    }
}

// Runs last, since it judges what the reloads of the other tests left behind. In ELF a program's
// exported symbol takes precedence over a library's of the same name, so a plain reference inside
// the plugin could end up at this variable.
void tst_SettingsReload::programsOwnGlobalUntouched()
{
    // The reloads above went through the plugin's own atom.
    QCOMPARE(settingsAtom, programsOwnValue);
    QLibrary module(QStringLiteral(ZEL_PLUGIN_PATH "/platformthemes/libzelplatformtheme.so"));
    // The addresses must differ. Equal values alone would not tell one shared variable from two.
    QVERIFY(reinterpret_cast<const void *>(module.resolve("settingsAtom")) != static_cast<const void *>(&settingsAtom));
}

QTEST_MAIN(tst_SettingsReload)
#include "tst_settingsreload.moc"
