#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/Console.h"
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

}  // namespace
}  // namespace vel
