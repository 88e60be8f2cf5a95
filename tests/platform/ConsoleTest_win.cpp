#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Console.h"
#include "platform/ConsoleInput.h"
#include "platform/ConsoleStreams.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// While it lives, the standard stream leads to handle (no check may fail meanwhile).
class Redirected {
public:
    Redirected(DWORD which, HANDLE handle) : which_(which), saved_(::GetStdHandle(which)) {
        ::SetStdHandle(which, handle);
    }
    ~Redirected() { ::SetStdHandle(which_, saved_); }

private:
    DWORD which_;
    HANDLE saved_;
};

HANDLE CreateForWriting(const std::string& path) {
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What a report writes: CSV's CRLF, names beyond ASCII, and bytes that are not UTF-8.
const char* const kTexts[] = {"", "a,b\r\n1,2\r\n", "Caf\xc3\xa9 \xe2\x82\xac\n", "\xff\xfe odd\n"};

TEST(ConsoleOutput, AStreamThatIsAFileGetsTheBytesAsTheyAre) {
    test::TempDir dir;
    for (const char* text : kTexts) {
        for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            const HANDLE file = CreateForWriting(dir.File("stream"));
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            bool written = false;
            {
                ConsoleOutput console;
                Redirected to(which, file);
                // Redirected streams are left where they lead.
                UseParentConsole();
                written = ::GetStdHandle(which) == file &&
                          (which == STD_OUTPUT_HANDLE ? console.Out(text) : console.Err(text));
            }
            ::CloseHandle(file);
            EXPECT_TRUE(written) << which;
            EXPECT_EQ(dir.Read("stream"), text) << which;
        }
    }
}

TEST(ConsoleOutput, AStreamThatLeadsNowhereTakesNoText) {
    bool empty = false, text = true;
    {
        ConsoleOutput console;
        Redirected to(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
        empty = console.Out("");
        text = console.Out("lost\n");
    }
    EXPECT_TRUE(empty);
    EXPECT_FALSE(text);
}

// What the command client writes: names and notes beyond ASCII, a status's lines, the
// JSON a panel bar reads. A file or a pipe gets them as they are: no CR before the LF.
const char* const kClientTexts[] = {
    "Project: Caf\xc3\xa9 \xe2\x98\x95 \xe6\x9d\xb1\xe4\xba\xac\nState: counting\n",
    "{\"project\":\"Z\xc3\xbcrich\",\"state\":\"paused\"}\n",
    "veltrum: no project is named \xce\xa9\n",
};

// All a pipe holds once its writing end is closed.
std::string ReadAll(HANDLE pipe) {
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

TEST(ConsoleStreams, AFileAndAPipeGetTheBytesAsTheyAre) {
    test::TempDir dir;
    for (const bool toPipe : {false, true}) {
        for (const char* text : kClientTexts) {
            for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
                HANDLE reading = nullptr, writing = nullptr;
                if (toPipe) {
                    ASSERT_TRUE(::CreatePipe(&reading, &writing, nullptr, 1 << 16));
                } else {
                    writing = CreateForWriting(dir.File("stream"));
                    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
                }
                bool good = false;
                {
                    Redirected to(which, writing);
                    UseParentConsole();
                    ConsoleStreams streams;
                    std::ostream& stream =
                        which == STD_OUTPUT_HANDLE ? streams.Out() : streams.Err();
                    // In two pieces, the cut inside a character.
                    const std::string whole = text;
                    stream << whole.substr(0, 10) << whole.substr(10);
                    good = ::GetStdHandle(which) == writing && stream.good();
                }
                ::CloseHandle(writing);
                std::string got;
                if (toPipe) {
                    got = ReadAll(reading);
                    ::CloseHandle(reading);
                } else {
                    got = dir.Read("stream");
                }
                EXPECT_TRUE(good) << which << (toPipe ? " pipe" : " file");
                EXPECT_EQ(got, text) << which << (toPipe ? " pipe" : " file");
            }
        }
    }
}

// A file and a pipe hand over their bytes untouched: Windows line ends, a byte that is
// not UTF-8 and a Ctrl+Z, which only a console takes as the end. (wine gives a test no
// console: the console's own path is not reached here.)
const std::string kInputs[] = {"", "line one\r\nline two\r\n", "caf\xe9",
                               "a\x1a"
                               "b",
                               "Z\xc3\xbcrich \xe2\x98\x95\r\n"};

TEST(ConsoleInput, AFileAndAPipeGiveTheirBytesAsTheyAreUpToOneOverTheCap) {
    test::TempDir dir;
    for (const bool fromPipe : {false, true}) {
        for (const std::string& input : kInputs) {
            for (const std::size_t most : {std::size_t{100}, std::size_t{3}}) {
                HANDLE reading = INVALID_HANDLE_VALUE;
                if (fromPipe) {
                    HANDLE writing = nullptr;
                    ASSERT_TRUE(::CreatePipe(&reading, &writing, nullptr, 1 << 16));
                    DWORD written = 0;
                    ASSERT_TRUE(::WriteFile(writing, input.data(), static_cast<DWORD>(input.size()),
                                            &written, nullptr) ||
                                input.empty());
                    ::CloseHandle(writing);
                } else {
                    dir.Write("input", input);
                    reading =
                        ::CreateFileA(dir.File("input").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
                }
                std::optional<std::string> got;
                {
                    Redirected from(STD_INPUT_HANDLE, reading);
                    got = ReadStandardInput(most);
                }
                ::CloseHandle(reading);
                EXPECT_EQ(got, input.substr(0, most + 1)) << (fromPipe ? "pipe " : "file ") << most;
            }
        }
    }
}

TEST(ConsoleInput, AnInputThatLeadsNowhereIsNoneNotEmpty) {
    for (const HANDLE nowhere : {INVALID_HANDLE_VALUE, HANDLE{nullptr}}) {
        std::optional<std::string> got = "unread";
        {
            Redirected from(STD_INPUT_HANDLE, nowhere);
            got = ReadStandardInput(100);
        }
        EXPECT_EQ(got, std::nullopt);
    }
}

}  // namespace
}  // namespace vel
