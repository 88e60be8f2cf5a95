#pragma once
// The AF_UNIX sockets of this user's channels (the show request, the commands), set
// up in one place so that each safety check is made once: the socket owner-only from
// its creation, nothing at its path replaced but this user's own leftover socket, and
// the kernel's word on who is at the other end. POSIX only.

#include <cstddef>
#include <string>
#include <string_view>

namespace vel {

// The path of the socket called name in dir (empty: the user's runtime folder, as
// UserRuntimeFolder checks it); "" when there is no runtime folder.
std::string LocalSocketPath(const std::string& dir, const char* name);

enum class LocalSocketKind {
    Stream,    // listens for connections; Accept checks each peer
    Datagram,  // each datagram arrives with its sender's credentials
};

// Binds a non-blocking, close-on-exec socket of kind at path, mode 0700 from the
// start, and listens when it is a Stream. A socket of this user's left at path (by a
// copy that crashed) is replaced first; anything else there (a link, a file, another
// user's socket) is left as it is and the bind fails. The descriptor, or -1 with
// nothing left open or bound.
int ListenLocalSocket(const std::string& path, LocalSocketKind kind);

// Closes a socket of ListenLocalSocket and removes it from path.
void CloseLocalSocket(int fd, const std::string& path);

// The next waiting client of this user on a listening Stream socket, as a
// non-blocking, close-on-exec descriptor; -1 when none waits now. A client of another
// user is closed unanswered and the next one is looked at.
int AcceptLocalPeer(int listener);

enum class LocalConnect {
    Connected,
    NobodyListens,  // no socket at path, or nobody behind it
    OtherUser,      // the one listening is not this user: not to be told anything
};

// Connects a blocking, close-on-exec stream socket to path and checks who listens.
// fd is the socket when Connected, else -1 with nothing left open.
LocalConnect ConnectLocalStream(const std::string& path, int& fd);

// Sends bytes as one datagram to path without waiting; false when nobody listens
// there or its queue is full.
bool SendLocalDatagram(const std::string& path, std::string_view bytes);

enum class LocalDatagram {
    FromThisUser,  // length bytes of it are in the buffer
    Dropped,       // read and thrown away: another user's, no credentials, too long
    None,          // nothing waits now
};

// Reads the next datagram of a Datagram socket into buffer without waiting.
LocalDatagram ReceiveLocalDatagram(int fd, char* buffer, std::size_t size, std::size_t& length);

}  // namespace vel
