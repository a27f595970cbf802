#ifndef XCBREPLY_P_H
#define XCBREPLY_P_H

#include <cstdlib>
#include <memory>

namespace X11 {

struct XcbReplyDeleter {
    void operator()(void *reply) const { std::free(reply); }
};

// An xcb reply, freed when it goes out of scope; null when the server sent none.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbReplyDeleter>;

} // namespace X11

#endif
