// Starts an application and ends it once the X server has mapped its first
// top-level window, reporting how long that took and the CPU time the
// application used up to then. The application runs unchanged; the end is
// seen from outside, by a second client watching the root window, so the
// figure includes the server's round trip. With no window manager (a private
// Xvfb) the server exposes a window in the request that maps it.
//   zel-bench-firstmap [--timeout SECONDS] -- program [arguments...]
// Prints "wall=<seconds> cpu=<seconds>" and exits 0, or exits 1 with a reason.
//
// Plain xcb, no Qt: the timing client must cost the machine next to nothing.

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(const timespec &t)
{
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return seconds(t);
}

int failWith(const char *reason)
{
    std::fprintf(stderr, "zel-bench-firstmap: %s\n", reason);
    return 1;
}

struct Child
{
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    double timeout = 60.0;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--") != 0) {
        if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            timeout = std::atof(argv[first + 1]);
            first += 2;
        } else {
            return failWith("usage: zel-bench-firstmap [--timeout SECONDS] -- program [arguments...]");
        }
    }
    if (first + 1 >= argc)
        return failWith("no program given");
    char **program = argv + first + 1;

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return failWith("cannot connect to the X display");
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> holder(connection, xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // Subscribed and confirmed by a round trip before the program starts, so
    // that no map can slip past.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return failWith("cannot watch the root window");
    }

    // The program must not inherit the watching connection.
    const int fd = xcb_get_file_descriptor(connection);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);

    Child child;
    const double started = now();
    child.pid = fork();
    if (child.pid < 0)
        return failWith("cannot fork");
    if (child.pid == 0) {
        execvp(program[0], program);
        _exit(127);
    }

    pollfd descriptor{fd, POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (!mapped)
                continue;
            const double wall = now() - started;
            kill(child.pid, SIGKILL);
            rusage usage{};
            int status = 0;
            if (wait4(child.pid, &status, 0, &usage) != child.pid)
                return failWith("lost the program");
            child.pid = -1;
            const timeval cpu[] = {usage.ru_utime, usage.ru_stime};
            double cpuSeconds = 0;
            for (const timeval &t : cpu)
                cpuSeconds += double(t.tv_sec) + double(t.tv_usec) / 1e6;
            std::printf("wall=%.6f cpu=%.6f\n", wall, cpuSeconds);
            return 0;
        }
        if (xcb_connection_has_error(connection))
            return failWith("lost the X display");
        if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
            child.pid = -1;
            return failWith("the program ended before it mapped a window");
        }
        const double left = timeout - (now() - started);
        if (left <= 0)
            return failWith("no window was mapped in time");
        // Woken at once by the map; the short period only bounds how late an
        // early exit of the program is noticed.
        if (poll(&descriptor, 1, left < 0.1 ? int(left * 1000) + 1 : 100) < 0 && errno != EINTR)
            return failWith("poll failed");
    }
}
