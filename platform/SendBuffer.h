#pragma once
// The send buffer of a local stream socket (POSIX only: the display connection).

namespace vel {

// A writer that waits for the socket to be writable before each write (as the X
// client library does) sleeps until the reader has drained it below a share of
// its send buffer (Linux: a quarter). Asks for a send buffer of at least `bytes`;
// the system may cap it (Linux: at twice net.core.wmem_max). Never shrinks it.
// Returns the send buffer's size afterwards, or -1 when it cannot be read; on
// failure the socket is left as it was.
int WidenSendBuffer(int fd, int bytes);

}  // namespace vel
