#pragma once
// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), turned into a
// descriptor the event loop watches: the handler only writes a byte into a pipe, so
// nothing but the loop's own handler touches files or the window. A second such
// signal while the first one is being answered ends the process at once, by that
// signal's default action. Windows has no such signals: there nothing is watched.

namespace vel {

class SignalWatch {
public:
    // Installs the handlers; one watch at a time in a process. When the pipe cannot be
    // made, nothing is installed and ReadFd() is -1: the signals keep their defaults.
    SignalWatch();
    // Puts the earlier handlers back.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Readable once a signal has arrived; -1 when nothing is watched.
    int ReadFd() const { return readFd_; }
    // Empties the pipe; the first signal that arrived, or 0 when none did.
    int Take();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace vel
