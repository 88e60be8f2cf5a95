#pragma once
// The listening side of the command channel's own tests: a client taken, its request
// line read, one exchange with a client on a thread of its own. Waiting on a handle is
// POSIX's poll or Windows' wait (CommandExchange_posix.cpp, _win.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/CommandChannel.h"

namespace vel::test {

// True when the listener's or a connection's handle became ready within waitMs.
bool WaitReady(std::intptr_t handle, int waitMs);

// The next client; null when none came within 10 s.
std::unique_ptr<CommandConnection> AcceptOne(CommandListener& listener);

// What the client sent, up to its line end or its going.
std::string ReadLine(CommandConnection& connection);

// Sends request over channel from a thread of its own while listener takes it and
// answers with answer and a line end; checks that the request came whole and that
// the client was replied exactly answer. The client's thread is joined before any
// check fails.
void ExpectExchange(CommandListener& listener, const std::string& channel,
                    const std::string& request, const std::string& answer);

}  // namespace vel::test
