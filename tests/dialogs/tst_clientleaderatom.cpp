// The atom WM_CLIENT_LEADER is interned once per process, and again only
// after an attempt that got no answer. The test counts the helper's intern
// requests by standing in for libxcb's two functions, passing every call on.

#include "helperfixture.h"
#include "testenvironment.h"
#include "testqt.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>
#include <dlfcn.h>

namespace {

int clientLeaderInterns = 0;
bool lastOnlyIfExists = true;
unsigned int clientLeaderSequence = 0;
bool failNextReply = false;

template <typename Function>
Function next(const char *name)
{
    void *symbol = dlsym(RTLD_NEXT, name);
    Function function;
    static_assert(sizeof(function) == sizeof(symbol), "function and object pointers differ");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

} // namespace

extern "C" {

xcb_intern_atom_cookie_t xcb_intern_atom(xcb_connection_t *connection, uint8_t onlyIfExists, uint16_t length,
                                         const char *name)
{
    using Real = xcb_intern_atom_cookie_t (*)(xcb_connection_t *, uint8_t, uint16_t, const char *);
    static const Real real = next<Real>("xcb_intern_atom");
    const xcb_intern_atom_cookie_t cookie = real(connection, onlyIfExists, length, name);
    if (QByteArray(name, length) == "WM_CLIENT_LEADER") {
        ++clientLeaderInterns;
        lastOnlyIfExists = onlyIfExists;
        clientLeaderSequence = cookie.sequence;
    }
    return cookie;
}

xcb_intern_atom_reply_t *xcb_intern_atom_reply(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie,
                                               xcb_generic_error_t **error)
{
    using Real = xcb_intern_atom_reply_t *(*)(xcb_connection_t *, xcb_intern_atom_cookie_t, xcb_generic_error_t **);
    static const Real real = next<Real>("xcb_intern_atom_reply");
    xcb_intern_atom_reply_t *reply = real(connection, cookie, error);
    if (failNextReply && cookie.sequence == clientLeaderSequence) {
        failNextReply = false;
        free(reply);
        return nullptr;
    }
    return reply;
}

} // extern "C"

class tst_ClientLeaderAtom : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void internedOncePerProcess();
};

void tst_ClientLeaderAtom::internedOncePerProcess()
{
    QWindow leader;
    leader.create();
    QWindow focus;
    focus.show();
    focus.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&focus));

    // Qt puts its own client leader on its windows; this one is told apart.
    xcb_connection_t *connection = TestQt::applicationConnection();
    const xcb_window_t leaderId = xcb_window_t(leader.winId());
    const auto cookie = xcb_intern_atom(connection, false, 16, "WM_CLIENT_LEADER");
    QScopedPointer<xcb_intern_atom_reply_t, QScopedPointerPodDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    const xcb_atom_t property = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    QVERIFY(property != XCB_ATOM_NONE);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(focus.winId()), property, XCB_ATOM_WINDOW,
                        32, 1, &leaderId);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    DialogRecorder::setExternal(true);
    clientLeaderInterns = 0;

    // No answer: no parent, and nothing cached.
    failNextReply = true;
    {
        HelperFixture f;
        QVERIFY(f.show());
        QCOMPARE(lastParent(), nullptr);
    }
    QCOMPARE(clientLeaderInterns, 1);
    QVERIFY(!lastOnlyIfExists);

    // The next showing asks again, and keeps the answer.
    {
        HelperFixture f;
        QVERIFY(f.show());
        QVERIFY(lastParent());
        QCOMPARE(lastParent()->winId(), WId(leaderId));
    }
    QCOMPARE(clientLeaderInterns, 2);

    // From then on no showing of any helper asks.
    for (int i = 0; i < 3; ++i) {
        HelperFixture f;
        QVERIFY(f.show());
        QVERIFY(f.show());
        QCOMPARE(lastParent()->winId(), WId(leaderId));
    }
    QCOMPARE(clientLeaderInterns, 2);
}

QTEST_MAIN(tst_ClientLeaderAtom)
#include "tst_clientleaderatom.moc"
