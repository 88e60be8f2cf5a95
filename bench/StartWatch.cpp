// Starts a program and measures, from the outside, how long it takes until its
// first window of at least the given width is mapped on the X display, and what it
// holds once it has settled: resident memory and the CPU time it has used. Then
// ends it.
// Usage: vel_start_watch MIN_WIDTH SETTLE_MS -- COMMAND [ARG ...]
// Prints one line: map_ms=... cpu_ms=... rss_kib=...

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// utime + stime of the process, in milliseconds.
double CpuMilliseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name stands in parentheses and may itself hold spaces or ")", so the last ")" is
    // taken as its end. Skipping it and one space puts field 3 first, which is why the count below
    // starts at 3.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // The times are in clock ticks: at 100 a second, 7 ticks give 70 ms.
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return -1;
}

// Waits for the server's answer. No reply, as when the window is already destroyed, counts as not
// wide enough; a reply has to be freed here.
bool WideEnough(xcb_connection_t* connection, xcb_window_t window, int minWidth) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry) return false;
    const bool wide = geometry->width >= minWidth;
    std::free(geometry);
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s MIN_WIDTH SETTLE_MS -- COMMAND [ARG ...]\n", argv[0]);
        return 2;
    }
    const int minWidth = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selected on the root before the fork, and flushed because xcb buffers requests, so that even
    // an early window is reported.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execvp(argv[4], argv + 4);
        // Reached only when exec failed. _Exit skips the exit handlers and stdio buffers copied
        // from the parent, which then sees the child as ended.
        std::_Exit(127);
    }

    double mapMs = -1;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (mapMs < 0 && MillisecondsSince(start) < 30000) {
        // The queue is asked before the descriptor: waiting for a geometry reply may already have
        // read events in, and poll would not report those.
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "the program ended before its window showed\n");
                return 1;
            }
            // Waits at most 50 ms, so the child's exit and the 30 s limit are noticed even when no
            // event comes.
            poll(&watched, 1, 50);
            continue;
        }
        // The top bit marks an event that came through SendEvent; masking it leaves the plain type
        // to compare.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // Override-redirect windows, such as menus and tooltips, do not count, however wide.
            if (!map->override_redirect && WideEnough(connection, map->window, minWidth)) {
                mapMs = MillisecondsSince(start);
            }
        }
        std::free(event);
    }
    if (mapMs < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "no window showed within 30 s\n");
        return 1;
    }
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    // Both figures are read before the process is ended, since its /proc entries go once it is
    // reaped. The CPU time includes the settling.
    const double cpuMs = CpuMilliseconds(pid);
    const long rssKiB = ResidentKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(connection);
    std::printf("map_ms=%.1f cpu_ms=%.0f rss_kib=%ld\n", mapMs, cpuMs, rssKiB);
    return 0;
}
