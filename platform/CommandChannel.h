#pragma once
// The channel that carries commands from the command line to the running copy.
// POSIX: an AF_UNIX stream socket in the user's runtime folder, made owner-only,
// and every peer's user checked by the kernel's credentials (SO_PEERCRED).
// Windows: a named pipe in the session's namespace whose security descriptor
// admits the current user alone, remote clients rejected.
// Nothing here waits, except the client's SendCommandLine within its time limit.

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class CommandConnection {
public:
    virtual ~CommandConnection() = default;
    // What to wait on: readable (POSIX descriptor) or signalled (Windows event).
    virtual std::intptr_t NativeHandle() const = 0;
    enum class ReadState { Data, Waiting, Closed };
    // Appends what has arrived, at most most bytes, never waiting.
    virtual ReadState Read(std::string& into, std::size_t most) = 0;
    // Sends the bytes without waiting; false when they could not all go now (the
    // client is then dropped: replies are small and a client that does not read
    // is not waited for).
    virtual bool Send(const std::string& bytes) = 0;
    // The client has closed its end: nothing sent to it can be read any more. Never
    // waits; a client that only stopped writing and still reads has not hung up.
    virtual bool HungUp() const = 0;
};

class CommandListener {
public:
    // Listens in dir (empty: the user's runtime folder). Only the copy that holds the
    // instance marker should: a leftover socket of this user's crashed copy is replaced.
    explicit CommandListener(const std::string& dir = "");
    ~CommandListener();
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    bool Listening() const;
    std::intptr_t NativeHandle() const;
    // The next waiting client of this user; null when none waits now. A client of
    // another user is closed unanswered and the next one is looked at.
    std::unique_ptr<CommandConnection> Accept();

private:
    struct State;
    std::unique_ptr<State> state_;
};

enum class SendOutcome { Replied, NotRunning, NoAnswer };

// Sends one request line to the copy listening in dir (Windows: a channel named after dir) and
// waits at most timeoutMs for its reply line (without its '\n'). NotRunning: nobody listens there;
// NoAnswer: the copy took the request but gave no whole reply in time, or the one listening is not
// this user.
SendOutcome SendCommandLine(const std::string& request, std::string& reply, int timeoutMs,
                            const std::string& dir = "");

// Where the channel of dir is, in UTF-8: the socket's path (POSIX) or the pipe's name
// (Windows); empty when there is none (no runtime folder, no user).
std::string CommandChannelAddress(const std::string& dir = "");

}  // namespace vel
