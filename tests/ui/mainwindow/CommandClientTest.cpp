// The command line's side of a note against a running channel: what is sent (words
// joined, the input's line ends), what is refused before anything is sent, and a
// note asked for printed back from its escaped reply.
#include "app/CommandClient.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "control/CommandServer.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

struct ClientCase {
    const char* What;
    std::vector<std::string> Arguments;  // after the program's own name
    std::string Input;                   // standard input
    CommandReply Reply;                  // the running copy's answer
    int Exit;
    std::optional<std::string> Sent{};  // the note that reached the copy; none: nothing sent
    std::string Out{};
    std::string ErrHas{};  // a part of standard error
};

const std::string kOverTheCap(2 * kMaxNoteBytes + 1, 'x');
const CommandReply kDone{ReplyKind::Done, ""};

const ClientCase kCases[] = {
    {"words joined",
     {"note", "fixed", "the", "login", "form"},
     "",
     kDone,
     0,
     "fixed the login form"},
    {"the input, its line ends as Windows writes them and the last ones dropped",
     {"note", "-"},
     "line one\r\nline two\r\n\n",
     kDone,
     0,
     "line one\nline two"},
    {"the input's lone carriage return a line break", {"note", "-"}, "a\rb", kDone, 0, "a\nb"},
    {"an input of line ends alone clears", {"note", "-"}, "\n\n", kDone, 0, ""},
    {"an empty argument clears", {"note", ""}, "", kDone, 0, ""},
    {"an input over the cap",
     {"note", "-"},
     kOverTheCap,
     kDone,
     1,
     std::nullopt,
     "",
     "a note is at most 1000 characters"},
    {"a character too many",
     {"note", std::string(1001, 'x')},
     "",
     kDone,
     1,
     std::nullopt,
     "",
     "a note is at most 1000 characters"},
    {"not UTF-8", {"note", "caf\xE9"}, "", kDone, 1, std::nullopt, "", "valid UTF-8"},
    {"a control character",
     {"note", "\x1B[31mred"},
     "",
     kDone,
     1,
     std::nullopt,
     "",
     "no control characters"},
    {"refused by the copy",
     {"note", "x"},
     "",
     {ReplyKind::Refused, "no session is counting"},
     1,
     "x",
     "",
     "veltrum: no session is counting"},
    {"asked for",
     {"note"},
     "",
     {ReplyKind::Done, "fixed it\\nthen tested"},
     0,
     std::nullopt,
     "fixed it\nthen tested\n"},
    {"asked for, ending in a line break",
     {"note"},
     "",
     {ReplyKind::Done, "done\\n"},
     0,
     std::nullopt,
     "done\n"},
    {"asked for, none there", {"note"}, "", kDone, 0, std::nullopt, ""},
    {"asked for, an answer that is not escaped text",
     {"note"},
     "",
     {ReplyKind::Done, "a\\q"},
     1,
     std::nullopt,
     "",
     "not understood"},
};

class CommandClientTest : public testing::Test {
protected:
    // Runs the command line on a thread while the loop serves the channel.
    int Run(const std::vector<std::string>& arguments, const std::string& input, std::string& out,
            std::string& err) {
        std::vector<const char*> argv = {"veltrum"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        std::istringstream in(input);
        std::ostringstream outStream;
        std::ostringstream errStream;
        CommandClientServices services;
        services.Dir = dir_.Path();
        services.Input = &in;
        std::atomic<bool> done{false};
        int exit = -1;
        std::thread client([&] {
            exit = RunCommandLine(line, services, outStream, errStream);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
        client.join();
        out = outStream.str();
        err = errStream.str();
        return exit;
    }

    test::TempDir dir_;
    CommandReply reply_;
    std::vector<CommandRequest> requests_;
    CommandServer server_{[this](const CommandRequest& r) {
                              requests_.push_back(r);
                              return reply_;
                          },
                          nullptr, dir_.Path()};
};

TEST_F(CommandClientTest, ANoteIsSentAsTypedOrRefusedBeforeAndPrintedAsItWas) {
    ASSERT_TRUE(server_.Listening());
    for (const ClientCase& c : kCases) {
        SCOPED_TRACE(c.What);
        requests_.clear();
        reply_ = c.Reply;
        std::string out;
        std::string err;
        EXPECT_EQ(Run(c.Arguments, c.Input, out, err), c.Exit) << err;
        EXPECT_EQ(out, c.Out);
        EXPECT_NE(err.find(c.ErrHas), std::string::npos) << err;
        const bool asked = c.Arguments.size() == 1;
        if (c.Sent || asked) {
            ASSERT_EQ(requests_.size(), 1u);
            EXPECT_EQ(requests_[0].Verb, RequestVerb::Note);
            EXPECT_EQ(requests_[0].Note, c.Sent);
        } else {
            EXPECT_TRUE(requests_.empty());
        }
    }
}

TEST(CommandClientNotRunningTest, ANoteWithNoCopyRunningStartsNoneAndSaysSo) {
    test::TempDir empty;
    bool started = false;
    CommandClientServices services;
    services.Dir = empty.Path();
    services.StartProgram = [&started](bool) { return started = true; };
    for (std::vector<const char*> argv : {std::vector<const char*>{"veltrum", "note", "x"},
                                          std::vector<const char*>{"veltrum", "note"}}) {
        std::ostringstream out;
        std::ostringstream err;
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(RunCommandLine(line, services, out, err), kExitNotRunning);
        EXPECT_NE(err.str().find("not running"), std::string::npos) << err.str();
    }
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace vel
