#include "atoms_p.h"

#include "x11log.h"
#include "x11platform_p.h"
#include "xcbreply_p.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace X11 {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name, bool onlyIfExists)
{
    // The request carries a 16-bit length.
    if (!connection || name.size() > 0xffff)
        return XCB_ATOM_NONE;
    const auto cookie = xcb_intern_atom(connection, onlyIfExists, uint16_t(name.size()), name.constData());
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Atoms stay valid for the lifetime of an X server, so one answer serves the
// whole application. A second application object in the same process may talk
// to another server, possibly through a connection at the same address as the
// last one; the guard on the application object tells the two apart.
struct AtomCache {
    QPointer<QCoreApplication> application;
    xcb_connection_t *connection = nullptr;
    QHash<QByteArray, xcb_atom_t> atoms;
};

AtomCache &atomCache(xcb_connection_t *connection)
{
    static AtomCache cache;
    QCoreApplication *application = QCoreApplication::instance();
    if (cache.connection != connection || cache.application.isNull() || cache.application != application) {
        cache.atoms.clear();
        cache.connection = connection;
        cache.application = application;
    }
    return cache;
}

} // namespace

xcb_atom_t atom(const QByteArray &name)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return XCB_ATOM_NONE;
    AtomCache &cache = atomCache(connection);
    const auto known = cache.atoms.constFind(name);
    if (known != cache.atoms.constEnd())
        return known.value();
    const xcb_atom_t interned = internAtom(connection, name, false);
    if (interned != XCB_ATOM_NONE) {
        cache.atoms.insert(name, interned);
        qCDebug(zelX11Log) << "atom" << name << "is" << interned;
    } else {
        qCDebug(zelX11Log) << "the X server gave no atom for" << name << "- asked again next time";
    }
    return interned;
}

xcb_atom_t existingAtom(const QByteArray &name)
{
    return internAtom(X11::connection(), name, true);
}

} // namespace X11
