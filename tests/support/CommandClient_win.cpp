/*
 * Plays the client over a named pipe opened for overlapped I/O, so that a read or write can be
 * given up when its time is out. The constructor retries while the pipe's instances are all taken
 * and leaves the handle in handle_, or kNone when it gives up. Send and ReadToEnd loop over
 * Transfer, which runs one operation to its end or cancels it and reports the bytes moved and the
 * error. ReadToEnd needs that error to tell its own timeout from a close by the server.
 */
#include <windows.h>

#include <chrono>

#include "platform/CommandChannel.h"
#include "tests/support/CommandClient.h"

namespace vel::test {

namespace {

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring Wide(const std::string& text) {
    // The length -1 makes the count include the terminating zero: "abc" gives 4, and the resize
    // below leaves 3 characters. A failed conversion gives 0 and ends as an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

// One overlapped read or write, waited for at most ms: the bytes it moved, or -1
// when it failed or did not end in time (cancelled; error ERROR_OPERATION_ABORTED).
long long Transfer(HANDLE pipe, bool write, char* data, DWORD size, DWORD ms, DWORD& error) {
    OVERLAPPED io{};
    io.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const BOOL started = write ? ::WriteFile(pipe, data, size, nullptr, &io)
                               : ::ReadFile(pipe, data, size, nullptr, &io);
    long long moved = -1;
    if (started || ::GetLastError() == ERROR_IO_PENDING) {
        DWORD bytes = 0;
        // Cancelling only asks the operation to end. GetOverlappedResult then waits for its real
        // end, because io and data stay in the system's use until then and must not go out of
        // scope. An operation that finished just before the cancel still counts its bytes.
        if (::WaitForSingleObject(io.hEvent, ms) != WAIT_OBJECT_0) ::CancelIoEx(pipe, &io);
        if (::GetOverlappedResult(pipe, &io, &bytes, TRUE)) moved = bytes;
    }
    // Taken before CloseHandle, which could replace the thread's last error.
    error = moved < 0 ? ::GetLastError() : ERROR_SUCCESS;
    ::CloseHandle(io.hEvent);
    return moved;
}

}  // namespace

RawCommandClient::RawCommandClient(const std::string& dir, int waitMs) {
    const std::wstring name = Wide(CommandChannelAddress(dir));
    if (name.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A successful wait reserves nothing: another client may take the free instance first, so each
    // round tries to open again, against the same deadline.
    for (;;) {
        const HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(pipe);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // Every instance taken: the server makes the next one as it accepts.
        if (::GetLastError() != ERROR_PIPE_BUSY || left <= 0) return;
        ::WaitNamedPipeW(name.c_str(), static_cast<DWORD>(left));
    }
}

RawCommandClient::~RawCommandClient() {
    Close();
}

bool RawCommandClient::Send(const std::string& bytes, int waitMs) {
    std::string rest = bytes;
    while (Connected() && !rest.empty()) {
        DWORD error = 0;
        const long long n =
            Transfer(HandleOf(handle_), true, rest.data(), static_cast<DWORD>(rest.size()),
                     static_cast<DWORD>(waitMs), error);
        if (n <= 0) return false;
        // What went is cut off the front, so a partial write continues with the remainder.
        rest.erase(0, static_cast<std::size_t>(n));
    }
    return Connected() && rest.empty();
}

std::string RawCommandClient::ReadToEnd(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string got;
    while (Connected()) {
        // Worked out anew each round, so a server that trickles bytes cannot stretch the total
        // much beyond waitMs.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            got += "<still open>";
            break;
        }
        char buffer[1024];
        DWORD error = 0;
        const long long n = Transfer(HandleOf(handle_), false, buffer, sizeof buffer,
                                     static_cast<DWORD>(left), error);
        if (n < 0) {
            // Cancelled: our time ran out. Anything else (a broken pipe): the server closed.
            if (error == ERROR_OPERATION_ABORTED) got += "<still open>";
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void RawCommandClient::Close() {
    if (!Connected()) return;
    ::CloseHandle(HandleOf(handle_));
    handle_ = kNone;
}

}  // namespace vel::test
