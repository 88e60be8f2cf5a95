// The command line told apart: commands with their arguments, bad usage, and every
// other command line starting the program as before.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vel {
namespace {

// Feeds argument lists to ParseCommandLine and status JSON to StatusText, and compares what comes
// back with the expectation written beside it. A table row holds the arguments, the expected kind
// and, for a command, the fields of the request; the defaults describe a plain request, so a row
// spells out just what differs. The parameterised test puts a program path in front of a row's
// arguments, parses them, and looks at the request only where the row expects a command. The
// StatusText tests compare the whole output, line ends included.
struct LineCase {
    const char* What;
    std::vector<const char*> Arguments;  // after the program's own name
    CommandLine::Kind Kind;
    RequestVerb Verb = RequestVerb::Status;
    const char* Project = "";
    bool Json = false;
    std::optional<std::string> Note{};  // none: not a note to set
    bool NoteFromInput = false;
};

// GoogleTest finds this through the namespace of LineCase and prints the row's description in a
// failure, so it must stay beside the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.What;
}

using K = CommandLine::Kind;
using V = RequestVerb;

// Values are matched to fields by position, so a row that sets Note must also write out Project
// and Json. An unknown first word is no error: "Tray" and "notes.txt" start the program. A known
// command with arguments it does not take, as in "end now", is bad usage.
const LineCase kLines[] = {
    {"nothing", {}, K::Start},
    {"tray", {"tray"}, K::Start},
    {"Tray in capitals", {"Tray"}, K::Start},
    {"a Qt option", {"-platform", "offscreen"}, K::Start},
    {"a file", {"notes.txt"}, K::Start},
    {"begin", {"begin"}, K::Command, V::Begin},
    {"begin a project", {"begin", "Big job"}, K::Command, V::Begin, "Big job"},
    {"end", {"end"}, K::Command, V::End},
    {"pause", {"pause"}, K::Command, V::Pause},
    {"continue", {"continue"}, K::Command, V::Continue},
    {"toggle", {"toggle"}, K::Command, V::Toggle},
    {"show", {"show"}, K::Command, V::Show},
    {"report", {"report"}, K::Command, V::Report},
    {"quit", {"quit"}, K::Command, V::Quit},
    {"status", {"status"}, K::Command, V::Status},
    {"status as JSON", {"status", "--json"}, K::Command, V::Status, "", true},
    {"note asked for", {"note"}, K::Command, V::Note},
    {"note in one argument",
     {"note", "fixed the login form"},
     K::Command,
     V::Note,
     "",
     false,
     "fixed the login form"},
    {"note in words",
     {"note", "fixed", "the", "login", "form"},
     K::Command,
     V::Note,
     "",
     false,
     "fixed the login form"},
    {"note's own blanks kept", {"note", " a ", "b"}, K::Command, V::Note, "", false, " a  b"},
    {"note cleared", {"note", ""}, K::Command, V::Note, "", false, ""},
    {"note from the input", {"note", "-"}, K::Command, V::Note, "", false, "", true},
    {"a dash among words is text", {"note", "-", "x"}, K::Command, V::Note, "", false, "- x"},
    {"help", {"--help"}, K::Help},
    {"short help", {"-h"}, K::Help},
    {"version", {"--version"}, K::Version},
    {"begin two projects", {"begin", "A", "B"}, K::Usage},
    {"begin an empty name", {"begin", ""}, K::Usage},
    {"begin a name with a line break", {"begin", "A\nB"}, K::Usage},
    {"end with an argument", {"end", "now"}, K::Usage},
    {"status in another form", {"status", "--xml"}, K::Usage},
    {"status twice JSON", {"status", "--json", "--json"}, K::Usage},
    {"version with more", {"--version", "x"}, K::Usage},
    {"help with more", {"--help", "begin"}, K::Usage},
};

class CommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, CommandsAndTheirArguments) {
    const LineCase& c = GetParam();
    std::vector<const char*> argv = {"/opt/veltrum/veltrum"};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    // Counted before the null is added, as main receives it: for "note -" argc is 3 while the
    // vector ends up with 4 pointers.
    const int argc = static_cast<int>(argv.size());
    // Must come before data() is taken, because growing the vector can move its storage.
    argv.push_back(nullptr);
    const CommandLine line = ParseCommandLine(argc, argv.data());
    EXPECT_EQ(line.What, c.Kind);
    // A usage error has to bring a message; its wording is left open here.
    if (c.Kind == K::Usage) {
        EXPECT_FALSE(line.Error.empty());
    }
    // For the other kinds the row's remaining fields are mere defaults, not expectations.
    if (c.Kind != K::Command) return;
    EXPECT_EQ(line.Request.Verb, c.Verb);
    EXPECT_EQ(line.Request.Project, c.Project);
    EXPECT_EQ(line.Json, c.Json);
    // No note and an empty note are different results: "note" alone expects none, while "note"
    // with an empty argument expects an empty string, which clears it.
    EXPECT_EQ(line.Request.Note, c.Note);
    EXPECT_EQ(line.NoteFromInput, c.NoteFromInput);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(kLines));

TEST(StatusTextTest, ALineForEachFieldAndNothingAfterTheColonWhereNull) {
    // The two fields in seconds, 65 and 7200, are in the input but leave no line in the output.
    EXPECT_EQ(StatusText("{\"project\":\"Alpha\",\"state\":\"counting\",\"begin\":"
                         "\"2026-12-31T23:10:05+01:00\",\"length\":\"0h 1m 5s\","
                         "\"length_seconds\":65,\"total\":\"2h 0m 0s\",\"total_seconds\":7200}"),
              "Project: Alpha\nState: counting\nSession begin: 2026-12-31T23:10:05+01:00\n"
              "Session length: 0h 1m 5s\nProject total: 2h 0m 0s\n");
    // The length and total fields are absent here rather than null, and their lines still appear
    // with nothing after the label.
    EXPECT_EQ(StatusText("{\"project\":null,\"state\":\"idle\",\"begin\":null}"),
              "Project: \nState: idle\nSession begin: \nSession length: \nProject total: \n");
}

TEST(StatusTextTest, TheSessionsNoteComesLastItsLinesIndentedUnderTheFirst) {
    // Left open after the note's key: each case adds its value and the closing brace.
    const std::string head =
        "{\"project\":\"Alpha\",\"state\":\"counting\",\"begin\":\"2026-12-31T23:10:05+01:00\","
        "\"length\":\"0h 1m 5s\",\"length_seconds\":65,\"total\":\"2h 0m 0s\","
        "\"total_seconds\":7200,\"note\":";
    const std::string lines =
        "Project: Alpha\nState: counting\nSession begin: 2026-12-31T23:10:05+01:00\n"
        "Session length: 0h 1m 5s\nProject total: 2h 0m 0s\n";
    // A doubled backslash in a note reaches StatusText as a JSON escape, so the line break exists
    // only once the JSON is read. Later lines are indented by six blanks, the width of "Note: ". A
    // carriage return with a line feed is one break; counted as two, it would show a blank line
    // between "one" and "two".
    const struct {
        const char* what;
        std::string note;   // as the JSON carries it
        std::string shown;  // what follows the total's line
    } cases[] = {
        {"none while idle", "null", ""},
        {"none while counting", "\"\"", ""},
        {"one line", "\"fixed the login form\"", "Note: fixed the login form\n"},
        {"lines", "\"fixed the form\\nthen tested it\\nand shipped\"",
         "Note: fixed the form\n      then tested it\n      and shipped\n"},
        {"a blank line inside is kept, unindented", "\"one\\n\\ntwo\"", "Note: one\n\n      two\n"},
        {"Windows line ends", "\"one\\r\\ntwo\"", "Note: one\n      two\n"},
        {"a lone carriage return breaks the line", "\"one\\rtwo\"", "Note: one\n      two\n"},
        {"breaks at the end dropped", "\"done\\n\\n\"", "Note: done\n"},
        {"only breaks", "\"\\n\\r\\n\"", ""},
        {"quotes, tabs and other letters as typed", "\"say \\\"hi\\\"\\tCaf\\u00e9 \xE2\x9C\x93\"",
         "Note: say \"hi\"\tCaf\xC3\xA9 \xE2\x9C\x93\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusText(head + c.note + "}"), lines + c.shown) << c.what;
    }
}

}  // namespace
}  // namespace vel
