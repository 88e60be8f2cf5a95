// The request and reply lines: a table of good and bad requests, notes escaped and
// back, replies both ways, and the line reader's limit.
#include "platform/CommandProtocol.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vel {
namespace {

// Checks the text format of the command channel without any socket. Each row of the request table
// goes through ParseRequest, and a good one is encoded again and must give back the same line, so
// parser and encoder are held to a single form for each request. The later tests cover what that
// table cannot: requests that have no valid line, the escaping that notes and replies share,
// replies that are altered or shortened on the way out, and the reader that collects a line from
// pieces under a byte limit.
struct RequestCase {
    const char* Name;
    std::string Line;  // without its '\n'
    bool Good;
    RequestVerb Verb = RequestVerb::Status;
    const char* Project = "";
    // Empty when the request carries no note, which differs from an empty text: "note" asks for
    // the note and leaves this unset, while "note set" clears it and gives "".
    std::optional<std::string> Note{};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of dumping the struct's bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

// Rows marked false leave the later fields at their defaults, which are not compared. The row with
// a NUL gives its length, 9, because a plain literal would end at the NUL and read as the good
// line "begin A". "note set" clears the note but "note set " is refused, so clearing has one
// spelling. In the escape rows, C++ halves the backslashes first: "a\\nb" is the four characters
// a, backslash, n, b on the line.
const RequestCase kRequests[] = {
    {"Begin", "begin", true, RequestVerb::Begin},
    {"BeginProject", "begin Alpha", true, RequestVerb::Begin, "Alpha"},
    {"BeginProjectWithSpaces", "begin Big job 2", true, RequestVerb::Begin, "Big job 2"},
    {"BeginUtf8", "begin Caf\xC3\xA9", true, RequestVerb::Begin, "Caf\xC3\xA9"},
    {"End", "end", true, RequestVerb::End},
    {"Pause", "pause", true, RequestVerb::Pause},
    {"Continue", "continue", true, RequestVerb::Continue},
    {"Toggle", "toggle", true, RequestVerb::Toggle},
    {"Show", "show", true, RequestVerb::Show},
    {"Report", "report", true, RequestVerb::Report},
    {"Quit", "quit", true, RequestVerb::Quit},
    {"Status", "status", true, RequestVerb::Status},
    {"Empty", "", false},
    {"Unknown", "stop", false},
    {"Capitals", "BEGIN", false},
    {"LeadingSpace", " begin", false},
    {"BeginSpaceNothing", "begin ", false},
    {"ArgumentToEnd", "end now", false},
    {"StatusJsonIsTheClientsBusiness", "status --json", false},
    {"CarriageReturn", "status\r", false},
    {"NulInName", std::string("begin A\0B", 9), false},
    {"TabInName", "begin A\tB", false},
    {"Delete", "begin A\x7F", false},
    {"LongestName", "begin " + std::string(kMaxRequestBytes - 8, 'x'), true, RequestVerb::Begin},
    {"OverTheLimit", "begin " + std::string(kMaxRequestBytes, 'x'), false},
    {"HttpGet", "GET / HTTP/1.1", false},
    {"NoteAskedFor", "note", true, RequestVerb::Note},
    {"NoteCleared", "note set", true, RequestVerb::Note, "", ""},
    {"NoteSet", "note set fixed the login form", true, RequestVerb::Note, "",
     "fixed the login form"},
    {"NoteEscapes", "note set a\\nb\\tc\\\\d\\re", true, RequestVerb::Note, "", "a\nb\tc\\d\re"},
    {"NoteEscapedBackslashBeforeN", "note set C:\\\\new", true, RequestVerb::Note, "", "C:\\new"},
    {"NoteBlanksKept", "note set   two before, one after ", true, RequestVerb::Note, "",
     "  two before, one after "},
    {"NoteUtf8", "note set Caf\xC3\xA9 \xF0\x9F\x98\x80", true, RequestVerb::Note, "",
     "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
    {"LongestNote", "note set " + std::string(kMaxNoteBytes, 'x'), true, RequestVerb::Note, "",
     std::string(kMaxNoteBytes, 'x')},
    {"NoteOverTheLimit", "note set " + std::string(kMaxNoteBytes + 1, 'x'), false},
    {"NoteSetBlankNothing", "note set ", false},
    {"NoteWithoutSet", "note fixed it", false},
    {"NoteSetRunTogether", "note settle", false},
    {"NoteTwoBlanks", "note  set x", false},
    {"NoteSetInCapitals", "note SET x", false},
    {"NoteRawTab", "note set a\tb", false},
    {"NoteRawLineBreakIsTwoLines", "note set a\nb", false},
    {"NoteBackslashAtTheEnd", "note set a\\", false},
    {"NoteUnknownEscape", "note set a\\x41", false},
    {"NoteUnicodeEscape", "note set a\\u0041", false},
};

class RequestParseTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestParseTest, ParsesGoodLinesAndRefusesTheRest) {
    const RequestCase& c = GetParam();
    const std::optional<CommandRequest> parsed = ParseRequest(c.Line);
    // Stops the test on a mismatch, so the lines below never read an empty optional.
    ASSERT_EQ(parsed.has_value(), c.Good);
    if (!c.Good) return;
    EXPECT_EQ(parsed->Verb, c.Verb);
    // That row leaves Project at "" although its line has a name; the round trip at the end still
    // checks the name. The std::string makes this a comparison of text, not of pointers.
    if (std::string(c.Name) != "LongestName") {
        EXPECT_EQ(parsed->Project, c.Project);
    }
    EXPECT_EQ(parsed->Note, c.Note);
    // What parses is sent back the same way.
    EXPECT_EQ(EncodeRequest(*parsed), c.Line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, RequestParseTest, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<RequestCase>& info) {
                             // The row names become part of the test names, so they must be unique
                             // and made of letters and digits.
                             return std::string(info.param.Name);
                         });

TEST(RequestEncodeTest, ANameThatCannotBeSentGivesNoLine) {
    // A line break inside the name would end the request early and leave "lines" to be read as a
    // second one, so the encoder returns an empty string instead.
    EXPECT_EQ(EncodeRequest({RequestVerb::Begin, "two\nlines"}), "");
    EXPECT_EQ(EncodeRequest({RequestVerb::Begin, std::string(kMaxRequestBytes, 'x')}), "");
    // Only begin carries a name.
    EXPECT_EQ(EncodeRequest({RequestVerb::End, "Alpha"}), "end\n");

    // A control character without an escape, and a note too long for the line.
    EXPECT_EQ(EncodeRequest({RequestVerb::Note, "", "bell\x07"}), "");
    // Each line break escapes to two bytes, so kMaxNoteBytes / 2 + 1 of them pass kMaxNoteBytes
    // although the unescaped text is well below it.
    EXPECT_EQ(EncodeRequest({RequestVerb::Note, "", std::string(kMaxNoteBytes / 2 + 1, '\n')}), "");
    // The worst a note of the most characters can be fits: 4-byte characters, or line
    // breaks that escape to two bytes each.
    std::string widest;
    for (int i = 0; i < 1000; ++i) widest += "\xF0\x9F\x98\x80";
    // "note set " is 9 bytes, the 1000 characters are 4000 and the '\n' is 1, so the line is 4010
    // bytes and must fill kMaxRequestBytes exactly. Changing either limit or the prefix breaks
    // this.
    EXPECT_EQ(EncodeRequest({RequestVerb::Note, "", widest}).size(), kMaxRequestBytes);
    // 1000 line breaks become 2000 bytes, half of what the four-byte characters need.
    EXPECT_NE(EncodeRequest({RequestVerb::Note, "", std::string(1000, '\n')}), "");
    // Only note carries a note.
    EXPECT_EQ(EncodeRequest({RequestVerb::Status, "", "x"}), "status\n");
}

TEST(EscapeTest, EachTextHasOneEscapedFormAndOnlyThatFormReadsBack) {
    const std::pair<std::string, std::string> both[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"two\nlines", "two\\nlines"},
        {"\r\n", "\\r\\n"},
        {"tab\there", "tab\\there"},
        {"back\\slash n", "back\\\\slash n"},
        {"\\n is not a line break", "\\\\n is not a line break"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    // Checked in both directions, so a change to one function without the other fails here. The
    // row with a backslash before an n shows why backslashes are escaped too: otherwise that text
    // would read back as a line break.
    for (const auto& [text, escaped] : both) {
        EXPECT_EQ(EscapeText(text), escaped) << text;
        EXPECT_EQ(UnescapeText(escaped), text) << escaped;
    }
    // Control characters other than tab, line feed and carriage return have no escape, so the
    // result is an empty optional.
    for (const char* notText : {"\x01", "\x7F", "\x1B[31m"}) EXPECT_FALSE(EscapeText(notText));
    // A raw tab or line break is refused even though its meaning is plain, because accepting it
    // would give one text two escaped forms.
    for (const char* notEscaped : {"\\", "a\\", "\\a", "\\N", "\\0", "raw\ttab", "raw\nline"})
        EXPECT_FALSE(UnescapeText(notEscaped)) << notEscaped;
}

TEST(ReplyTest, RepliesGoBothWaysAndControlCharactersBecomeSpaces) {
    const struct {
        CommandReply Reply;
        std::string Line;
    } cases[] = {
        {{ReplyKind::Done, ""}, "ok\n"},
        {{ReplyKind::Done, "{\"state\":\"idle\"}"}, "ok {\"state\":\"idle\"}\n"},
        {{ReplyKind::Refused, "a dialog is open"}, "refused a dialog is open\n"},
        // A note asked for comes escaped: its line breaks stay its own.
        {{ReplyKind::Done, *EscapeText("fixed it\nthen tested")}, "ok fixed it\\nthen tested\n"},
        {{ReplyKind::Failed, "Cannot create file\n/x"}, "error Cannot create file /x\n"},
    };
    // ParseReply takes the line without its '\n', hence the substr. Only the kind is compared on
    // the way back, since the text may have changed: the line break in the Failed row went out as
    // a space.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeReply(c.Reply), c.Line);
        const std::optional<CommandReply> back =
            ParseReply(std::string_view(c.Line).substr(0, c.Line.size() - 1));
        ASSERT_TRUE(back.has_value()) << c.Line;
        EXPECT_EQ(back->Kind, c.Reply.Kind);
    }
    // A text twice the limit is cut to fit, not refused as an overlong request is, so the client
    // still gets a reply.
    EXPECT_EQ(EncodeReply({ReplyKind::Done, std::string(2 * kMaxReplyBytes, 'x')}).size(),
              kMaxReplyBytes);
    // Neither line starts with one of the reply words ok, refused or error, so there is no kind to
    // return.
    EXPECT_FALSE(ParseReply("fine"));
    EXPECT_FALSE(ParseReply(""));
}

TEST(LineReaderTest, GathersALineInPiecesAndStopsAtTheLimit) {
    LineReader reader(8);
    EXPECT_EQ(reader.Feed("sta"), LineReader::State::NeedMore);
    // Eleven bytes have been fed by now, over the limit of 8, but the count stops at the first
    // '\n': "status\n" is 7 bytes. The "end" behind it is dropped, not kept for a next line.
    EXPECT_EQ(reader.Feed("tus\nend\n"), LineReader::State::Line);
    EXPECT_EQ(reader.Line(), "status");
    EXPECT_EQ(reader.Feed("more"), LineReader::State::Line);  // later bytes ignored
    EXPECT_EQ(reader.Line(), "status");

    LineReader exact(8);
    EXPECT_EQ(exact.Feed("1234567\n"), LineReader::State::Line);  // '\n' counted
    LineReader over(8);
    // Eight characters and the '\n' make 9 bytes, so a complete line is still refused.
    EXPECT_EQ(over.Feed("12345678\n"), LineReader::State::TooLong);
    LineReader slow(8);
    EXPECT_EQ(slow.Feed("1234"), LineReader::State::NeedMore);
    // 4 + 5 = 9 bytes without a '\n' are already over, so the reader gives up without waiting for
    // the line's end.
    EXPECT_EQ(slow.Feed("56789"), LineReader::State::TooLong);
    // TooLong is final: a '\n' that arrives later does not turn the gathered bytes into a line.
    EXPECT_EQ(slow.Feed("\n"), LineReader::State::TooLong);
}

}  // namespace
}  // namespace vel
