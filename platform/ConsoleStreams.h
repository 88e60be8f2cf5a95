#pragma once
// Standard output and error as std::ostream, written through a ConsoleOutput: a
// Windows console gets the text as UTF-16, a file or a pipe the UTF-8 bytes as they
// are. Plain C++: the OS's part is ConsoleOutput's.

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/Console.h"

namespace vel {

class ConsoleStreams {
public:
    ConsoleStreams();
    // Writes what Out() still holds.
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

    // Held until a flush or the end, so that a console gets the text in one piece;
    // a write that does not go through sets the stream's badbit.
    std::ostream& Out() { return out_; }
    // Written at each output operation, as std::cerr is: a reason shows at once.
    std::ostream& Err() { return err_; }

    // Writes what Out() still holds. None when all of Out()'s text went through;
    // else the system's reason for the first write that did not (empty when the
    // system gave none).
    std::optional<std::string> FinishOut();

private:
    class Buffer final : public std::streambuf {
    public:
        Buffer(ConsoleOutput& console, bool toErr) : console_(console), toErr_(toErr) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    public:
        std::optional<std::string> Failure;  // the first failed write's reason

    private:
        ConsoleOutput& console_;
        bool toErr_;
        std::string held_;
    };

    ConsoleOutput console_;  // first made, last gone: the code page is put back after the writes
    Buffer outBuffer_{console_, false};
    Buffer errBuffer_{console_, true};
    std::ostream out_{&outBuffer_};
    std::ostream err_{&errBuffer_};
};

}  // namespace vel
