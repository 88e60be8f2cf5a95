// The about-text enciphering tool, run as a program: what it accepts and refuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The exit code is -1 when popen failed or the command did not exit normally, for instance when a
// signal ended it.
struct ToolRun {
    int exitCode;
    std::string output;  // stdout and stderr
};

// Single quotes keep the shell from touching the argument. A quote inside closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument becomes '' and so
// still reaches the tool, which the EmptyKey case needs.
std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolRun RunTool(const std::vector<std::string>& args) {
    std::string command = Quoted(ENCIPHER_ABOUT);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    // popen reads only stdout, so messages on stderr are joined to it.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    ToolRun run{-1, ""};
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    // Reached only after the output is read to its end; closing earlier could break the tool's
    // pipe while it writes. pclose gives a wait status, which must be unpacked to get the exit
    // code.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The cases expect 0 for success, 2 with the usage text for incomplete arguments, and 1 for a
// value that is refused.
struct ToolCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string says;  // a part of what it prints
};

void PrintTo(const ToolCase& c, std::ostream* out) {
    *out << c.name;
}

class EncipherAboutTest : public testing::TestWithParam<ToolCase> {};

TEST_P(EncipherAboutTest, AcceptsOrRefuses) {
    const ToolCase& c = GetParam();
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    // A refusal prints no assignments to paste.
    if (c.exitCode != 0) {
        EXPECT_EQ(run.output.find("k[0] ="), std::string::npos) << run.output;
    }
}

const std::string kSizeMessage = "the key size must be a number from 1 to 65536";

// In GivenKey the text is the four characters A, \, n, B, and d[0] right after k[1] shows that
// "0a0B" was read as two bytes. In Utf8Text "caf" fills bytes 0 to 2, so the first byte beyond
// ASCII is at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncipherAboutTest,
    testing::Values(
        ToolCase{"GivenKey", {"--key", "0a0B", "A\\nB"}, 0, "    k[1] = 0x0b;\n    d[0] = 0x"},
        ToolCase{"RandomKeyOfSize",
                 {"--key-size", "5", "Hi"},
                 0,
                 "kAboutKeySize = 5;\nconst std::size_t kAboutTextSize = 2;"},
        ToolCase{"KeyWithoutValue", {"--key"}, 2, "usage:"},
        ToolCase{"KeySizeWithoutValue", {"--key-size"}, 2, "usage:"},
        ToolCase{"TextThenKeyWithoutValue", {"Hi", "--key-size"}, 2, "usage:"},
        ToolCase{"NoText", {"--key", "0a"}, 2, "usage:"},
        ToolCase{"Utf8Text", {"caf\xc3\xa9"}, 1, "only ASCII; byte 0xc3 at 3"},
        ToolCase{"Latin1Text", {"--key", "0a", "\xe9t\xe9"}, 1, "only ASCII; byte 0xe9 at 0"},
        ToolCase{"EmptyKey", {"--key", "", "Hi"}, 1, "the key is empty"},
        ToolCase{"KeyNotHex", {"--key", "0g", "Hi"}, 1, "not a hex digit in the key: g"},
        ToolCase{"KeySizeZero", {"--key-size", "0", "Hi"}, 1, kSizeMessage},
        ToolCase{"KeySizeNegative", {"--key-size", "-1", "Hi"}, 1, kSizeMessage},
        ToolCase{"KeySizeTrailing", {"--key-size", "12x", "Hi"}, 1, kSizeMessage},
        ToolCase{"KeySizeHuge", {"--key-size", "99999999999999999999999", "Hi"}, 1, kSizeMessage}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// The generated file in the tree is what its own command line makes: nobody edited
// it by hand, and the tool still writes what the box reads.
TEST(EncipherAboutSource, TheCheckedInFileIsWhatItsCommandMakes) {
    std::ifstream in(ABOUT_CIPHER_SOURCE);
    std::stringstream source;
    source << in.rdbuf();
    const std::string text = source.str();
    const std::string marker = "// tools/encipher_about ";
    const std::size_t at = text.find(marker);
    // Also stops the test when the file could not be read, as text is then empty.
    ASSERT_NE(at, std::string::npos) << "no command line in the generated file";
    // The length runs from the marker's end to the line's end: with the marker of 24 characters at
    // 50 and the newline at 100, 26 characters from 74 on.
    const std::string line =
        text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
    // The line goes in unquoted so that the shell splits it and undoes its quoting, as for a typed
    // command.
    const std::string command = Quoted(ENCIPHER_ABOUT) + " " + line + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    // Stderr is part of output, so even a stray warning makes the two differ.
    EXPECT_EQ(output, text);
}

}  // namespace
