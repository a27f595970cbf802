#ifndef ATOMS_P_H
#define ATOMS_P_H

#include <QByteArray>

#include <xcb/xcb.h>

namespace X11 {

// The atom of `name` on the application's connection, created if no client has
// made it yet. Asked of the server once per connection: an answer is kept, a
// missing one (none off X11, or no reply) gives XCB_ATOM_NONE and the next call
// asks again. Kept for the connection it came from only, so that a later
// application on another server never reads another server's numbers.
xcb_atom_t atom(const QByteArray &name);

// The atom of `name` only if some client has made it already, else
// XCB_ATOM_NONE. Never kept: it may exist by the next call.
xcb_atom_t existingAtom(const QByteArray &name);

} // namespace X11

#endif
