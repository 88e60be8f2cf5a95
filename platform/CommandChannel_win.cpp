// The command channel on Windows: a named pipe in overlapped mode. Its name carries
// the logon session and the user's SID; its security descriptor grants access to
// this user alone; remote clients are rejected; the first instance must be ours
// (a pipe of that name made earlier by someone else leaves us not listening), and
// the client checks that the server is this user before it says anything.

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <chrono>
#include <vector>

#include "platform/CommandChannel.h"
#include "platform/CommandProtocol.h"
#include "platform/WinText.h"

namespace vel {

namespace {

// A whole request or reply fits the pipe's buffer: neither side's write waits on the
// other's read.
constexpr DWORD kBufferBytes =
    static_cast<DWORD>(kMaxRequestBytes > kMaxReplyBytes ? kMaxRequestBytes : kMaxReplyBytes);

// The token's user SID, or empty.
std::vector<unsigned char> TokenUser(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

std::vector<unsigned char> ProcessUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    std::vector<unsigned char> user = TokenUser(token);
    ::CloseHandle(token);
    return user;
}

PSID SidOf(std::vector<unsigned char>& user) {
    return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !::ConvertSidToStringSidW(sid, &text)) return L"";
    std::wstring result(text);
    ::LocalFree(text);
    return result;
}

// dir, when given (tests), names a channel of its own beside the program's.
std::wstring PipeName(const std::string& dir) {
    std::vector<unsigned char> user = ProcessUser(::GetCurrentProcess());
    const std::wstring sid = SidText(SidOf(user));
    if (sid.empty()) return L"";
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    std::wstring name = L"\\\\.\\pipe\\veltrum-commands-" + std::to_wstring(session) + L"-" + sid;
    if (!dir.empty()) name += L"-";
    for (char c : dir)
        name += c == '\\' || c == ':' || c == '/' ? L'_' : wchar_t(static_cast<unsigned char>(c));
    return name;
}

// The server at the other end of a client's pipe runs as this user.
bool ServerIsThisUser(HANDLE pipe) {
    ULONG pid = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &pid)) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    std::vector<unsigned char> server = ProcessUser(process);
    ::CloseHandle(process);
    std::vector<unsigned char> self = ProcessUser(::GetCurrentProcess());
    return SidOf(server) && SidOf(self) && ::EqualSid(SidOf(server), SidOf(self));
}

// Waits for an overlapped operation at most ms; false (the operation cancelled and
// finished) when it did not complete in time or failed.
bool Finish(HANDLE handle, OVERLAPPED& overlapped, DWORD& bytes, DWORD ms) {
    if (::WaitForSingleObject(overlapped.hEvent, ms) != WAIT_OBJECT_0) {
        ::CancelIoEx(handle, &overlapped);
        ::GetOverlappedResult(handle, &overlapped, &bytes, TRUE);
        return false;
    }
    return ::GetOverlappedResult(handle, &overlapped, &bytes, FALSE) != 0;
}

class PipeConnection final : public CommandConnection {
public:
    explicit PipeConnection(HANDLE pipe) : pipe_(pipe) {
        read_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        write_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        StartRead();
    }
    ~PipeConnection() override {
        if (reading_) {
            DWORD bytes = 0;
            ::CancelIoEx(pipe_, &read_);
            ::GetOverlappedResult(pipe_, &read_, &bytes, TRUE);
        }
        // Closed without a disconnect: a reply written is still there to be read.
        ::CloseHandle(pipe_);
        ::CloseHandle(read_.hEvent);
        ::CloseHandle(write_.hEvent);
    }

    std::intptr_t NativeHandle() const override {
        return reinterpret_cast<std::intptr_t>(read_.hEvent);
    }

    ReadState Read(std::string& into, std::size_t most) override {
        if (broken_) return ReadState::Closed;
        if (!reading_) StartRead();
        if (broken_) return ReadState::Closed;
        DWORD bytes = 0;
        if (!::GetOverlappedResult(pipe_, &read_, &bytes, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return ReadState::Waiting;
            reading_ = false;
            broken_ = true;
            return ReadState::Closed;
        }
        reading_ = false;
        const std::size_t take = bytes < most ? bytes : most;
        into.append(buffer_, take);
        StartRead();
        return ReadState::Data;
    }

    bool Send(const std::string& bytes) override {
        ::ResetEvent(write_.hEvent);
        DWORD written = 0;
        if (!::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &write_) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            return false;
        }
        // Within the pipe's buffer a reply goes at once; a client that does not
        // read is not waited for long.
        return Finish(pipe_, write_, written, 200) && written == bytes.size();
    }

    bool HungUp() const override {
        if (broken_) return true;
        // Looks without taking: the pipe of a client that closed its handle is broken.
        DWORD waiting = 0;
        if (::PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
        const DWORD error = ::GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
    }

private:
    void StartRead() {
        ::ResetEvent(read_.hEvent);
        if (::ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, &read_) ||
            ::GetLastError() == ERROR_IO_PENDING) {
            reading_ = true;  // done or pending: the event tells
            return;
        }
        broken_ = true;
        ::SetEvent(read_.hEvent);  // so the watcher looks and finds it closed
    }

    HANDLE pipe_;
    OVERLAPPED read_{};
    OVERLAPPED write_{};
    char buffer_[1024];
    bool reading_ = false;
    bool broken_ = false;
};

}  // namespace

struct CommandListener::State {
    std::wstring Name;
    PSECURITY_DESCRIPTOR Security = nullptr;
    HANDLE Pipe = INVALID_HANDLE_VALUE;  // the instance waiting for a client
    OVERLAPPED Connect{};
    bool First = true;
    // The client came before ConnectNamedPipe was called: the call says so at once
    // and the OVERLAPPED is left untouched, so it cannot tell Accept.
    bool Connected = false;

    // A new instance, waiting for its client.
    bool Listen() {
        // A pipe of that name that is there already is not ours to serve beside.
        // FILE_FLAG_FIRST_PIPE_INSTANCE says so too; this also holds where that flag
        // is not enforced (wine).
        if (First && (::WaitNamedPipeW(Name.c_str(), NMPWAIT_NOWAIT) ||
                      ::GetLastError() != ERROR_FILE_NOT_FOUND)) {
            return false;
        }
        SECURITY_ATTRIBUTES attributes{sizeof attributes, Security, FALSE};
        const DWORD open =
            PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (First ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        Pipe = ::CreateNamedPipeW(
            Name.c_str(), open,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kBufferBytes, kBufferBytes, 0, &attributes);
        if (Pipe == INVALID_HANDLE_VALUE) return false;
        First = false;
        Connected = false;
        ::ResetEvent(Connect.hEvent);
        if (!::ConnectNamedPipe(Pipe, &Connect)) {
            const DWORD error = ::GetLastError();
            // ERROR_NO_DATA: that early client is gone already; taken all the same, it
            // reads as closed and is dropped, and this instance is not lost.
            if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) {
                Connected = true;
                ::SetEvent(Connect.hEvent);
            } else if (error != ERROR_IO_PENDING) {
                ::CloseHandle(Pipe);
                Pipe = INVALID_HANDLE_VALUE;
                return false;
            }
        }
        return true;
    }
};

CommandListener::CommandListener(const std::string& dir) : state_(std::make_unique<State>()) {
    state_->Name = PipeName(dir);
    std::vector<unsigned char> user = ProcessUser(::GetCurrentProcess());
    const std::wstring sid = SidText(SidOf(user));
    if (state_->Name.empty() || sid.empty()) return;
    // Protected: no inherited entries; full access for this user alone.
    const std::wstring descriptor = L"D:P(A;;GA;;;" + sid + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                                &state_->Security, nullptr)) {
        return;
    }
    state_->Connect.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state_->Connect.hEvent) return;
    state_->Listen();
}

CommandListener::~CommandListener() {
    if (state_->Pipe != INVALID_HANDLE_VALUE) {
        DWORD bytes = 0;
        ::CancelIoEx(state_->Pipe, &state_->Connect);
        ::GetOverlappedResult(state_->Pipe, &state_->Connect, &bytes, TRUE);
        ::CloseHandle(state_->Pipe);
    }
    if (state_->Connect.hEvent) ::CloseHandle(state_->Connect.hEvent);
    if (state_->Security) ::LocalFree(state_->Security);
}

bool CommandListener::Listening() const {
    return state_->Pipe != INVALID_HANDLE_VALUE;
}

std::intptr_t CommandListener::NativeHandle() const {
    return reinterpret_cast<std::intptr_t>(state_->Connect.hEvent);
}

std::unique_ptr<CommandConnection> CommandListener::Accept() {
    if (state_->Pipe == INVALID_HANDLE_VALUE) return nullptr;
    DWORD bytes = 0;
    if (!state_->Connected &&
        !::GetOverlappedResult(state_->Pipe, &state_->Connect, &bytes, FALSE)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_INCOMPLETE) return nullptr;
        if (error != ERROR_PIPE_CONNECTED) {
            // A client that came and went: this instance starts over. The next one is
            // made first, so the name is never free for another to take.
            const HANDLE gone = state_->Pipe;
            state_->Pipe = INVALID_HANDLE_VALUE;
            state_->Listen();
            ::CloseHandle(gone);
            return nullptr;
        }
    }
    auto connection = std::make_unique<PipeConnection>(state_->Pipe);
    state_->Pipe = INVALID_HANDLE_VALUE;
    state_->Listen();
    return connection;
}

std::string CommandChannelAddress(const std::string& dir) {
    return Narrow(PipeName(dir));
}

SendOutcome SendCommandLine(const std::string& request, std::string& reply, int timeoutMs,
                            const std::string& dir) {
    reply.clear();
    const std::wstring name = PipeName(dir);
    if (name.empty()) return SendOutcome::NotRunning;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
        return ms > 0 ? static_cast<DWORD>(ms) : 0;
    };
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (;;) {
        pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                             nullptr);
        if (pipe != INVALID_HANDLE_VALUE) break;
        const DWORD error = ::GetLastError();
        if (error == ERROR_PIPE_BUSY && left() > 0) {
            ::WaitNamedPipeW(name.c_str(), left());
            continue;
        }
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY ? SendOutcome::NotRunning
                                                                         : SendOutcome::NoAnswer;
    }
    struct Closer {
        HANDLE Handle;
        ~Closer() { ::CloseHandle(Handle); }
    } closer{pipe};
    if (!ServerIsThisUser(pipe)) return SendOutcome::NoAnswer;

    OVERLAPPED io{};
    io.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct EventCloser {
        HANDLE Handle;
        ~EventCloser() { ::CloseHandle(Handle); }
    } eventCloser{io.hEvent};
    DWORD bytes = 0;
    if (!::WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &io) &&
        ::GetLastError() != ERROR_IO_PENDING) {
        return SendOutcome::NoAnswer;
    }
    if (!Finish(pipe, io, bytes, left()) || bytes != request.size()) return SendOutcome::NoAnswer;

    LineReader reader(kMaxReplyBytes);
    for (;;) {
        char buffer[1024];
        ::ResetEvent(io.hEvent);
        if (!::ReadFile(pipe, buffer, sizeof buffer, nullptr, &io) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            return SendOutcome::NoAnswer;
        }
        if (!Finish(pipe, io, bytes, left()) || bytes == 0) return SendOutcome::NoAnswer;
        switch (reader.Feed(std::string_view(buffer, bytes))) {
            case LineReader::State::NeedMore:
                continue;
            case LineReader::State::Line:
                reply = reader.Line();
                return SendOutcome::Replied;
            case LineReader::State::TooLong:
                return SendOutcome::NoAnswer;
        }
    }
}

}  // namespace vel
