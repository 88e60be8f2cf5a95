/*
 * Checks console output, streams and input by pointing descriptors 0, 1 and 2 of the test process
 * at files, pipes or /dev/full and comparing the bytes that passed. Two guard classes swap a
 * descriptor on construction and put the saved one back on destruction. The tests work in an inner
 * block, keep results in locals outside it, and check those once the real streams are back. Inside
 * a block the order of declarations matters: it decides whether an object's last flush comes
 * before the descriptor is restored.
 */
#include "platform/Console.h"
#include "platform/ConsoleInput.h"
#include "platform/ConsoleStreams.h"
#include "platform/SystemReason.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace vel {
namespace {

// While it lives, the file descriptor leads to path (no check may fail meanwhile: its
// message would land there too).
class Redirected {
public:
    Redirected(int fd, const std::string& path) : fd_(fd), saved_(::dup(fd)) {
        // Text buffered in stdio so far still belongs to the old target, so it leaves before dup2
        // switches fd over.
        std::fflush(fd == 1 ? stdout : stderr);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ok_ = saved_ >= 0 && file >= 0 && ::dup2(file, fd) == fd;
        if (file >= 0) ::close(file);
    }
    ~Redirected() {
        // Flushed while fd still leads to path; any later, the buffered text would come out on the
        // restored stream.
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
                // Built before the redirection, so the text lands in the file only if Out and Err
                // go by the descriptor as it stands at the call. The console also outlives the
                // redirection, so text left for its destructor would miss the file.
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
        // /dev/full opens like a file but refuses writes with ENOSPC. Since written starts as
        // true, only an answer from Out can turn it false.
        Redirected to(1, "/dev/full");
        ok = to.Ok();
        if (ok) written = console.Out("a line that finds no room\n");
    }
    ASSERT_TRUE(ok);
    EXPECT_FALSE(written);
}

// What the command client writes: names and notes beyond ASCII, a status's lines, the
// JSON a panel bar reads.
const char* const kClientTexts[] = {
    "Project: Caf\xc3\xa9 \xe2\x98\x95 \xe6\x9d\xb1\xe4\xba\xac\nState: counting\n",
    "{\"project\":\"Z\xc3\xbcrich\",\"state\":\"paused\"}\n",
    "veltrum: no project is named \xce\xa9\n",
};

TEST(ConsoleStreams, EachStreamGetsTheBytesAsTheyAre) {
    test::TempDir dir;
    for (const char* text : kClientTexts) {
        for (const int fd : {1, 2}) {
            const std::string path = dir.File("stream");
            bool ok = false, good = false;
            {
                Redirected to(fd, path);
                ok = to.Ok();
                // Declared after the redirection and so destroyed before it: what Out still holds
                // goes into the file, not to the real stream.
                ConsoleStreams streams;
                std::ostream& stream = fd == 1 ? streams.Out() : streams.Err();
                // In two pieces, the cut inside a character.
                const std::string whole = text;
                stream << whole.substr(0, 10) << whole.substr(10);
                good = stream.good();
            }
            ASSERT_TRUE(ok);
            EXPECT_TRUE(good) << fd;
            EXPECT_EQ(dir.Read("stream"), text) << fd;
        }
    }
}

TEST(ConsoleStreams, ErrorsAreWrittenAtOnceOutputAtTheFlushOrTheEnd) {
    test::TempDir dir;
    bool ok = false;
    std::string errBefore, outBefore, outFlushed;
    {
        Redirected err(2, dir.File("err"));
        Redirected out(1, dir.File("out"));
        ok = err.Ok() && out.Ok();
        ConsoleStreams streams;
        streams.Err() << "veltrum: the program could not be started\n";
        streams.Out() << "State: idle\n";
        // Both files are read before any explicit flush and while streams is alive, so the error
        // text must have been written by the insertion itself.
        errBefore = dir.Read("err");
        outBefore = dir.Read("out");
        streams.Out() << std::flush;
        outFlushed = dir.Read("out");
        streams.Out() << "Project total: 0:00:00\n";
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(errBefore, "veltrum: the program could not be started\n");
    EXPECT_EQ(outBefore, "");
    EXPECT_EQ(outFlushed, "State: idle\n");
    EXPECT_EQ(dir.Read("out"), "State: idle\nProject total: 0:00:00\n");
}

TEST(ConsoleStreams, AWriteThatDoesNotGoThroughFailsTheStream) {
    bool ok = false, bad = false;
    {
        Redirected to(1, "/dev/full");
        ok = to.Ok();
        ConsoleStreams streams;
        // Out holds its text back, so the flush is what makes the write happen and fail before
        // bad() is asked.
        streams.Out() << "a line that finds no room\n" << std::flush;
        bad = streams.Out().bad();
    }
    ASSERT_TRUE(ok);
    EXPECT_TRUE(bad);
}

TEST(ConsoleStreams, TheEndOfOutputTellsTheFirstFailedWritesReason) {
    test::TempDir dir;
    struct Case {
        const char* What;
        std::string Path;
        std::optional<std::string> Failure;
    };
    const Case cases[] = {
        {"a file with room", dir.File("out"), std::nullopt},
        {"a full disk", "/dev/full", std::string(kReasonDiskFull)},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::optional<std::string> failure;
        {
            Redirected to(1, c.Path);
            ok = to.Ok();
            ConsoleStreams streams;
            streams.Out() << "State: idle\n";
            // Nothing was flushed before, so FinishOut has to push the held text out itself to
            // learn how the write ended.
            failure = streams.FinishOut();
        }
        ASSERT_TRUE(ok) << c.What;
        EXPECT_EQ(failure, c.Failure) << c.What;
    }
}

// While it lives, standard input reads fd, which it then owns.
class InputFrom {
public:
    explicit InputFrom(int fd) : saved_(::dup(0)) {
        // dup2 returns the descriptor it replaced, here 0. A failed open arrives as -1 and leaves
        // ok_ false; any other fd is closed even if dup2 fails, because this object owns it.
        ok_ = saved_ >= 0 && fd >= 0 && ::dup2(fd, 0) == 0;
        if (fd >= 0) ::close(fd);
    }
    ~InputFrom() {
        ::dup2(saved_, 0);
        ::close(saved_);
    }
    bool Ok() const { return ok_; }

private:
    int saved_;
    bool ok_ = false;
};

// A file and a pipe hand over their bytes untouched: Windows line ends, a byte that is
// not UTF-8 and a Ctrl+Z, which only a console takes as the end.
const std::string kInputs[] = {"", "line one\r\nline two\n", "caf\xe9",
                               "a\x1a"
                               "b",
                               "Z\xc3\xbcrich \xe2\x98\x95\n"};

TEST(ConsoleInput, AFileAndAPipeGiveTheirBytesAsTheyAreUpToOneOverTheCap) {
    test::TempDir dir;
    for (const bool fromPipe : {false, true}) {
        for (const std::string& input : kInputs) {
            // With a cap of 3, "line one" and what follows yields "line": the fourth byte tells a
            // caller that the input was too long. The three bytes around the Ctrl+Z just fit and
            // come back whole.
            for (const std::size_t most : {std::size_t{100}, std::size_t{3}}) {
                int fd = -1;
                if (fromPipe) {
                    int ends[2] = {-1, -1};
                    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
                    // These few bytes fit the pipe's buffer, so the write returns though nobody
                    // reads yet. The writing end is closed right after, or the reader would wait
                    // for more instead of meeting the end.
                    ASSERT_EQ(::write(ends[1], input.data(), input.size()),
                              static_cast<ssize_t>(input.size()));
                    ::close(ends[1]);
                    fd = ends[0];
                } else {
                    dir.Write("input", input);
                    fd = ::open(dir.File("input").c_str(), O_RDONLY | O_CLOEXEC);
                }
                std::optional<std::string> got;
                bool ok = false;
                {
                    InputFrom from(fd);
                    ok = from.Ok();
                    got = ReadStandardInput(most);
                }
                ASSERT_TRUE(ok);
                EXPECT_EQ(got, input.substr(0, most + 1)) << (fromPipe ? "pipe " : "file ") << most;
            }
        }
    }
}

TEST(ConsoleInput, AnInputThatCannotBeReadIsNoneNotEmpty) {
    test::TempDir dir;
    dir.Write("not-for-reading", "words");
    // Open for writing only: each read fails.
    const int fd = ::open(dir.File("not-for-reading").c_str(), O_WRONLY | O_CLOEXEC);
    // Starts with a value, so none can only come from the call.
    std::optional<std::string> got = "unread";
    bool ok = false;
    {
        InputFrom from(fd);
        ok = from.Ok();
        got = ReadStandardInput(100);
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(got, std::nullopt);
}

}  // namespace
}  // namespace vel
