// The window the library dialog is kept above, on a real X server: the given
// parent's top-level window, or for external dialogs the client leader that
// the focus window names in WM_CLIENT_LEADER.

#include "helperfixture.h"
#include "testenvironment.h"
#include "testqt.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

namespace {

// Creates the atom if the server has none of that name yet, so XCB_ATOM_NONE is left for a failed
// request. Waits for the reply, which xcb allocates with malloc(), hence the deleter that calls
// free().
xcb_atom_t atom(const char *name)
{
    xcb_connection_t *connection = TestQt::applicationConnection();
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
    QScopedPointer<xcb_intern_atom_reply_t, QScopedPointerPodDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Waits until the server has handled every request sent so far.
void roundTrip()
{
    xcb_connection_t *connection = TestQt::applicationConnection();
    // The server works through a connection's requests in order, so a reply to this one means the
    // earlier ones are done. The answer itself is of no interest; free() accepts null.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

enum class Property { Missing, WrongType, Empty, Zero, TooShort, Leader };

// The focus window serves all tests, so this replaces or deletes whatever an earlier one left. The
// leader argument is used by WrongType and Leader alone.
void writeClientLeader(QWindow *window, Property kind, xcb_window_t leader)
{
    xcb_connection_t *connection = TestQt::applicationConnection();
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = atom("WM_CLIENT_LEADER");
    const uint32_t zero = 0;
    const uint8_t twoBytes[] = {0x5a, 0xa5};
    switch (kind) {
    case Property::Missing:
        xcb_delete_property(connection, id, property);
        break;
    case Property::WrongType:
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 1, &leader);
        break;
    case Property::Empty:
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_WINDOW, 32, 0, nullptr);
        break;
    case Property::Zero:
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_WINDOW, 32, 1, &zero);
        break;
    case Property::TooShort:
        // Two items of 8 bits make two bytes, half of the four a window id takes.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_WINDOW, 8, 2, twoBytes);
        break;
    case Property::Leader:
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_WINDOW, 32, 1, &leader);
        break;
    }
    roundTrip();
}

} // namespace

// Lets QVariant carry the enum through addColumn() and QFETCH(). The macro specialises a template
// and has to stand at global scope.
Q_DECLARE_METATYPE(Property)

class tst_DialogParent : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void clientLeader_data();
    void clientLeader();
    void givenParentWins();
    void foreignWindowOwnedByHelper();
    void noFocusWindow();

private:
    // Shared by all tests: focus is shown and activated at the start, leader gets a native window
    // but is never shown.
    QWindow focus;
    QWindow leader;
};

void tst_DialogParent::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    leader.create();
    focus.setGeometry(10, 10, 200, 100);
    focus.show();
    focus.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&focus));
}

// External dialogs are the starting point here; clientLeader() overrides this per row. Focus
// changes arrive asynchronously, which is why the check is retried.
void tst_DialogParent::init()
{
    DialogRecorder::setExternal(true);
    DialogRecorder::clear();
    QTRY_COMPARE(QGuiApplication::focusWindow(), &focus);
}

// Runs once the test function has returned, so fixtures local to it are already gone and must have
// taken their dialogs along.
void tst_DialogParent::cleanup()
{
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
}

void tst_DialogParent::clientLeader_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<Property>("property");
    QTest::addColumn<bool>("expectLeader");
    QTest::newRow("missing") << true << Property::Missing << false;
    QTest::newRow("of type CARDINAL") << true << Property::WrongType << false;
    QTest::newRow("empty") << true << Property::Empty << false;
    QTest::newRow("zero") << true << Property::Zero << false;
    QTest::newRow("shorter than a window id") << true << Property::TooShort << false;
    QTest::newRow("a window") << true << Property::Leader << true;
    QTest::newRow("a window, in-process dialogs") << false << Property::Leader << false;
}

void tst_DialogParent::clientLeader()
{
    QFETCH(bool, external);
    QFETCH(Property, property);
    QFETCH(bool, expectLeader);
    DialogRecorder::setExternal(external);
    writeClientLeader(&focus, property, xcb_window_t(leader.winId()));

    HelperFixture f;
    QVERIFY(f.show());
    QWindow *parent = lastParent();
    QCOMPARE(parent != nullptr, expectLeader);
    if (expectLeader) {
        // The parent is a wrapper around the leader's X window: the same id, but another object,
        // and itself without a parent.
        QVERIFY(parent->flags().testFlag(Qt::ForeignWindow));
        QCOMPARE(parent->winId(), leader.winId());
        QCOMPARE(parent->parent(), nullptr);
        QVERIFY(parent != &leader);
    }
}

// The leader is set as well, so a helper that preferred it to the window handed in would fail
// here. The result is child's ancestor, not child.
void tst_DialogParent::givenParentWins()
{
    writeClientLeader(&focus, Property::Leader, xcb_window_t(leader.winId()));
    QWindow top;
    top.create();
    QWindow child(&top);
    child.create();
    HelperFixture f;
    QVERIFY(f.show(&child));
    QCOMPARE(lastParent(), &top);
}

// Follows each wrapper with a QPointer, which turns null when its object is deleted; that is how
// the test sees the release.
void tst_DialogParent::foreignWindowOwnedByHelper()
{
    writeClientLeader(&focus, Property::Leader, xcb_window_t(leader.winId()));
    auto f = std::make_unique<HelperFixture>();

    QVERIFY(f->show());
    QPointer<QWindow> first = lastParent();
    QVERIFY(first);
    QVERIFY(first->flags().testFlag(Qt::ForeignWindow));

    // Replaced at the next showing, and released.
    QVERIFY(f->show());
    QPointer<QWindow> second = lastParent();
    QVERIFY(second);
    QVERIFY(!first);

    // A parent of the application's own needs none.
    QWindow own;
    own.create();
    QVERIFY(f->show(&own));
    QCOMPARE(lastParent(), &own);
    QVERIFY(!second);

    // The helper releases the last one when it goes, after its dialog.
    QVERIFY(f->show());
    QPointer<QWindow> last = lastParent();
    QVERIFY(last);
    bool dialogGoneFirst = false;
    // destroyed() is emitted while the wrapper is being deleted, so the flag records whether the
    // dialog was gone by that moment. It starts false and therefore also fails the test if the
    // signal never comes.
    connect(last.data(), &QObject::destroyed, this,
            [&dialogGoneFirst] { dialogGoneFirst = DialogRecorder::fileDialogs().isEmpty(); });
    f.reset();
    QVERIFY(!last);
    QVERIFY(dialogGoneFirst);
}

void tst_DialogParent::noFocusWindow()
{
    // With a valid leader in place, a null parent points to the missing focus window and not to a
    // missing property.
    writeClientLeader(&focus, Property::Leader, xcb_window_t(leader.winId()));
    focus.hide();
    QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);

    HelperFixture f;
    QVERIFY(f.show());
    QCOMPARE(lastParent(), nullptr);

    // init() waits for this window to hold the focus, so it is brought back for whatever runs
    // next.
    focus.show();
    focus.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&focus));
}

QTEST_MAIN(tst_DialogParent)
#include "tst_dialogparent.moc"
