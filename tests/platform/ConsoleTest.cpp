#include "platform/Console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"

namespace vel {
namespace {

// While it lives, the file descriptor leads to path (no check may fail meanwhile: its
// message would land there too).
class Redirected {
public:
    Redirected(int fd, const std::string& path) : fd_(fd), saved_(::dup(fd)) {
        std::fflush(fd == 1 ? stdout : stderr);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ok_ = saved_ >= 0 && file >= 0 && ::dup2(file, fd) == fd;
        if (file >= 0) ::close(file);
    }
    ~Redirected() {
        std::fflush(fd_ == 1 ? stdout : stderr);
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    bool Ok() const { return ok_; }

private:
    int fd_;
    int saved_;
    bool ok_ = false;
};

// What a report writes: CSV's CRLF, names beyond ASCII, and bytes that are not UTF-8.
const char* const kTexts[] = {"", "a,b\r\n1,2\r\n", "Caf\xc3\xa9 \xe2\x82\xac\n", "\xff\xfe odd\n"};

TEST(ConsoleOutput, EachStreamGetsTheBytesAsTheyAre) {
    test::TempDir dir;
    for (const char* text : kTexts) {
        for (const int fd : {1, 2}) {
            const std::string path = dir.File("stream");
            bool ok = false, written = false;
            {
                ConsoleOutput console;
                Redirected to(fd, path);
                ok = to.Ok();
                if (ok) written = fd == 1 ? console.Out(text) : console.Err(text);
            }
            ASSERT_TRUE(ok);
            EXPECT_TRUE(written) << fd;
            EXPECT_EQ(dir.Read("stream"), text) << fd;
        }
    }
}

TEST(ConsoleOutput, AWriteThatDoesNotGoThroughIsTold) {
    bool ok = false, written = true;
    {
        ConsoleOutput console;
        Redirected to(1, "/dev/full");
        ok = to.Ok();
        if (ok) written = console.Out("a line that finds no room\n");
    }
    ASSERT_TRUE(ok);
    EXPECT_FALSE(written);
}

}  // namespace
}  // namespace vel
