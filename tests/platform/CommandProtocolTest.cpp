// The request and reply lines: a table of good and bad requests, replies both ways,
// and the line reader's limit.
#include "platform/CommandProtocol.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vel {
namespace {

struct RequestCase {
    const char* Name;
    std::string Line;  // without its '\n'
    bool Good;
    RequestVerb Verb = RequestVerb::Status;
    const char* Project = "";
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.Name;
}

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
};

class RequestParseTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestParseTest, ParsesGoodLinesAndRefusesTheRest) {
    const RequestCase& c = GetParam();
    const std::optional<CommandRequest> parsed = ParseRequest(c.Line);
    ASSERT_EQ(parsed.has_value(), c.Good);
    if (!c.Good) return;
    EXPECT_EQ(parsed->Verb, c.Verb);
    if (std::string(c.Name) != "LongestName") {
        EXPECT_EQ(parsed->Project, c.Project);
    }
    // What parses is sent back the same way.
    EXPECT_EQ(EncodeRequest(*parsed), c.Line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, RequestParseTest, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<RequestCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(RequestEncodeTest, ANameThatCannotBeSentGivesNoLine) {
    EXPECT_EQ(EncodeRequest({RequestVerb::Begin, "two\nlines"}), "");
    EXPECT_EQ(EncodeRequest({RequestVerb::Begin, std::string(kMaxRequestBytes, 'x')}), "");
    // Only begin carries a name.
    EXPECT_EQ(EncodeRequest({RequestVerb::End, "Alpha"}), "end\n");
}

TEST(ReplyTest, RepliesGoBothWaysAndControlCharactersBecomeSpaces) {
    const struct {
        CommandReply Reply;
        std::string Line;
    } cases[] = {
        {{ReplyKind::Done, ""}, "ok\n"},
        {{ReplyKind::Done, "{\"state\":\"idle\"}"}, "ok {\"state\":\"idle\"}\n"},
        {{ReplyKind::Refused, "a dialog is open"}, "refused a dialog is open\n"},
        {{ReplyKind::Failed, "Cannot create file\n/x"}, "error Cannot create file /x\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeReply(c.Reply), c.Line);
        const std::optional<CommandReply> back =
            ParseReply(std::string_view(c.Line).substr(0, c.Line.size() - 1));
        ASSERT_TRUE(back.has_value()) << c.Line;
        EXPECT_EQ(back->Kind, c.Reply.Kind);
    }
    EXPECT_EQ(EncodeReply({ReplyKind::Done, std::string(2 * kMaxReplyBytes, 'x')}).size(),
              kMaxReplyBytes);
    EXPECT_FALSE(ParseReply("fine"));
    EXPECT_FALSE(ParseReply(""));
}

TEST(LineReaderTest, GathersALineInPiecesAndStopsAtTheLimit) {
    LineReader reader(8);
    EXPECT_EQ(reader.Feed("sta"), LineReader::State::NeedMore);
    EXPECT_EQ(reader.Feed("tus\nend\n"), LineReader::State::Line);
    EXPECT_EQ(reader.Line(), "status");
    EXPECT_EQ(reader.Feed("more"), LineReader::State::Line);  // later bytes ignored
    EXPECT_EQ(reader.Line(), "status");

    LineReader exact(8);
    EXPECT_EQ(exact.Feed("1234567\n"), LineReader::State::Line);  // '\n' counted
    LineReader over(8);
    EXPECT_EQ(over.Feed("12345678\n"), LineReader::State::TooLong);
    LineReader slow(8);
    EXPECT_EQ(slow.Feed("1234"), LineReader::State::NeedMore);
    EXPECT_EQ(slow.Feed("56789"), LineReader::State::TooLong);
    EXPECT_EQ(slow.Feed("\n"), LineReader::State::TooLong);
}

}  // namespace
}  // namespace vel
