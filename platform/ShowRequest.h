#pragma once
// The one thing a second start may ask of the running copy: show the main window.
// POSIX: a datagram socket in the user's runtime folder; only the same user's
// exact request counts, anything else is read and dropped. Windows: a named event
// in the session's own namespace, which only this user can signal; a dir given
// names an event of its own.

#include <cstdint>
#include <string>

namespace vel {

class ShowRequestChannel {
public:
    // Opens the channel in dir (empty: the user's runtime folder, as the instance
    // marker uses). Only the copy that holds the instance marker should open it: a
    // leftover socket of a crashed copy is replaced.
    explicit ShowRequestChannel(const std::string& dir = "");
    ~ShowRequestChannel();
    ShowRequestChannel(const ShowRequestChannel&) = delete;
    ShowRequestChannel& operator=(const ShowRequestChannel&) = delete;

    bool Listening() const { return handle_ != kNone; }
    // What to wait on: the socket's descriptor on POSIX, the event's handle on Windows.
    std::intptr_t NativeHandle() const { return handle_; }

    // Reads what has arrived, never waiting; true when a show request was among it.
    bool TakeRequests();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    std::string path_;
};

// Asks the copy that listens in dir to show its window; false when none listens.
// Never waits for an answer.
bool SendShowRequest(const std::string& dir = "");

}  // namespace vel
