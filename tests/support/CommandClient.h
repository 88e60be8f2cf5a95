#pragma once
// A client of the command channel that says exactly what it is told, as a hostile
// one would: raw bytes, nothing at all, half a line and gone. POSIX connects to the
// socket, Windows opens the named pipe (CommandClient_posix.cpp, _win.cpp).

#include <cstdint>
#include <string>

namespace vel::test {

class RawCommandClient {
public:
    // Connects to the channel of dir (as CommandListener takes it), waiting at most
    // waitMs for the server to have room; Connected() says whether it did.
    explicit RawCommandClient(const std::string& dir, int waitMs = 20000);
    ~RawCommandClient();
    RawCommandClient(const RawCommandClient&) = delete;
    RawCommandClient& operator=(const RawCommandClient&) = delete;

    bool Connected() const { return handle_ != kNone; }
    // Sends all of bytes, waiting at most waitMs; false when they did not all go.
    bool Send(const std::string& bytes, int waitMs = 20000);
    // Reads until the server closes, at most waitMs: what came, with "<still open>"
    // after it when the server kept the connection open that long.
    std::string ReadToEnd(int waitMs = 20000);
    // Goes away without reading; the server sees the connection closed.
    void Close();

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// Connects, sends bytes (none: sends nothing) and reads until the server closes: what
// came back, or "<no connection>".
inline std::string ExchangeRaw(const std::string& dir, const std::string& bytes) {
    RawCommandClient client(dir);
    if (!client.Connected()) return "<no connection>";
    // A server that stops reading at its limit may close before all is sent: its
    // reply is still there to read.
    if (!bytes.empty()) client.Send(bytes);
    return client.ReadToEnd();
}

}  // namespace vel::test
