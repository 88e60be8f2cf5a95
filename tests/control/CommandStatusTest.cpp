// The status line: ISO 8601 with the offset the local clock had, JSON that escapes
// what must be escaped, and the controller's live status and its commands from outside.
#include "control/CommandStatus.h"

#include <gtest/gtest.h>

#include <QAction>

#include "control/SessionControl.h"
#include "core/ProjectFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

TDateTime At(int year, int month, int day, int hour, int minute, int second) {
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, 0}, value));
    return value;
}

// Central European rules, roughly: summer time from 2026-03-29 01:00 UTC to
// 2026-10-25 01:00 UTC.
int CentralEurope(std::int64_t utc) {
    return utc >= 1774746000 && utc < 1792890000 ? 7200 : 3600;
}

TEST(IsoLocalTimeTest, TheOffsetIsTheOneTheLocalClockHadThen) {
    const struct {
        TDateTime Local;
        OffsetAt Offset;
        const char* Text;
    } cases[] = {
        {At(2026, 12, 31, 23, 10, 5), CentralEurope, "2026-12-31T23:10:05+01:00"},
        {At(2026, 7, 1, 8, 0, 0), CentralEurope, "2026-07-01T08:00:00+02:00"},
        {At(2026, 1, 2, 3, 4, 5), [](std::int64_t) { return 0; }, "2026-01-02T03:04:05+00:00"},
        {At(2026, 1, 2, 3, 4, 5), [](std::int64_t) { return -(3 * 3600 + 30 * 60); },
         "2026-01-02T03:04:05-03:30"},
        // Half a second and more rounds up to the next second.
        {At(2026, 1, 2, 3, 4, 59) + 0.6 * kOneSecond, [](std::int64_t) { return 0; },
         "2026-01-02T03:05:00+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsoLocalTime(c.Local, c.Offset), c.Text);
}

TEST(JsonStringTest, EscapesQuotesControlsAndBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"Alpha", "\"Alpha\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"a\tb\n", "\"a\\u0009b\\u000a\""},
        {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
        {"bad \xFF end", "\"bad \\ufffd end\""},
        {"cut \xC3", "\"cut \\ufffd\""},
        {"overlong \xC0\xAF", "\"overlong \\ufffd\\ufffd\""},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << text;
}

TEST(StatusJsonTest, WhatIsNotThereIsNull) {
    const OffsetAt utc = [](std::int64_t) { return 0; };
    EXPECT_EQ(StatusJson({"", "idle", 0, 0, 0}, utc),
              "{\"project\":null,\"state\":\"idle\",\"begin\":null,\"length\":null,"
              "\"length_seconds\":null,\"total\":null,\"total_seconds\":null}");
    EXPECT_EQ(
        StatusJson({"Alpha", "paused", At(2026, 1, 2, 3, 4, 5), 65 * kOneSecond, 3725 * kOneSecond},
                   utc),
        "{\"project\":\"Alpha\",\"state\":\"paused\",\"begin\":\"2026-01-02T03:04:05+00:00\","
        "\"length\":\"0h 1m 5s\",\"length_seconds\":65,\"total\":\"1h 2m 5s\","
        "\"total_seconds\":3725}");
}

// The host a command line meets: a dialog may be open.
class DialogHost final : public ControlHost {
public:
    std::string Waiting;  // the refusal while a dialog is open
    std::vector<std::string> Calls;
    std::string CloseError;

    void RunGuarded(const std::function<void()>& step) override { step(); }
    void ShowErrorLater(std::exception_ptr) override { Calls.push_back("ShowErrorLater"); }
    void Ticked() override {}
    void UpdateIcon() override {}
    bool WindowShown() const override { return false; }
    void ToggleWindow() override {}
    void ShowReport() override {}
    void Quit() override {}
    std::string Refusal() const override { return Waiting; }
    void ProjectOpened() override { Calls.push_back("ProjectOpened"); }
    void ShowWindow() override { Calls.push_back("ShowWindow"); }
    std::string CloseWithoutQuestion() override {
        Calls.push_back("Close");
        return CloseError;
    }
};

class ExecuteTest : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("Alpha.velp", "");
        dir_.Write("Beta.velp", "");
        control_.SetHost(&host_);
        control_.SetOffsetAt([](std::int64_t) { return 3600; });
    }
    CommandReply Run(RequestVerb verb, const std::string& project = "") {
        return control_.Execute({verb, project});
    }
    std::size_t Records(const char* file) const { return dir_.Read(file).size() / 16; }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_;
    DialogHost host_;
    SessionControl control_{fs_, clock_, dir_.Path()};
};

struct Refusal {
    RequestVerb Verb;
    const char* Project;
    const char* Reason;
};

TEST_F(ExecuteTest, EachCommandIsRefusedWithItsReasonWhereItCannotRun) {
    // Idle, no project open.
    const Refusal idleNoProject[] = {
        {RequestVerb::Begin, "", "no project is open"},
        {RequestVerb::Begin, "Gamma", "no project is called 'Gamma'"},
        {RequestVerb::End, "", "no session is running"},
        {RequestVerb::Pause, "", "no session is running"},
        {RequestVerb::Continue, "", "no session is paused"},
        {RequestVerb::Toggle, "", "no project is open"},
    };
    for (const Refusal& r : idleNoProject) {
        const CommandReply reply = Run(r.Verb, r.Project);
        EXPECT_EQ(reply.Kind, ReplyKind::Refused) << VerbName(r.Verb);
        EXPECT_EQ(reply.Text, r.Reason);
    }
    EXPECT_FALSE(dir_.Exists("Gamma.velp"));  // never made silently

    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    const Refusal counting[] = {
        {RequestVerb::Begin, "", "a session is running already"},
        {RequestVerb::Begin, "Alpha", "a session of 'Alpha' is running already"},
        {RequestVerb::Continue, "", "no session is paused"},
    };
    for (const Refusal& r : counting) EXPECT_EQ(Run(r.Verb, r.Project).Text, r.Reason);
    ASSERT_EQ(Run(RequestVerb::Pause).Kind, ReplyKind::Done);
    EXPECT_EQ(Run(RequestVerb::Pause).Text, "the session is paused already");

    // A dialog waits: nothing moves, but status and show still answer.
    host_.Waiting = "a dialog is open";
    for (RequestVerb verb :
         {RequestVerb::Begin, RequestVerb::End, RequestVerb::Pause, RequestVerb::Continue,
          RequestVerb::Toggle, RequestVerb::Report, RequestVerb::Quit}) {
        const CommandReply reply = Run(verb);
        EXPECT_EQ(reply.Kind, ReplyKind::Refused) << VerbName(verb);
        EXPECT_EQ(reply.Text, "a dialog is open");
    }
    EXPECT_TRUE(control_.Counter().Paused());
    EXPECT_EQ(Run(RequestVerb::Status).Kind, ReplyKind::Done);
    EXPECT_EQ(Run(RequestVerb::Show).Kind, ReplyKind::Done);
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ProjectOpened", "ShowWindow"}));
}

TEST_F(ExecuteTest, BeginInAnotherProjectEndsAndSavesTheRunningOneFirst) {
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    clock_.AdvanceSeconds(5);
    control_.TimerTimer();
    clock_.AdvanceSeconds(2);
    // Letter case aside, as the settings' last project is found.
    ASSERT_EQ(Run(RequestVerb::Begin, "beta").Kind, ReplyKind::Done);
    EXPECT_EQ(control_.List().CurrentProject(), "Beta");
    EXPECT_TRUE(control_.Counter().Counting());
    ASSERT_EQ(Records("Alpha.velp"), 1u);
    // The end saves what the last tick counted.
    EXPECT_NEAR(DecodeSessions(dir_.Read("Alpha.velp"))[0].SessionLength, 5 * kOneSecond, 1e-6);
    EXPECT_EQ(Records("Beta.velp"), 1u);
    // The window was told of both openings.
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ProjectOpened", "ProjectOpened"}));
    EXPECT_EQ(control_.ActionBeginEnd()->text().toStdString(), "&End session");
}

TEST_F(ExecuteTest, TheStatusIsLiveBetweenTicksAndTheTotalHasTheRunningSessionUpToNow) {
    dir_.Write("Alpha.velp", "");
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    const TDateTime begun = clock_.Now();
    clock_.AdvanceSeconds(3);
    control_.TimerTimer();
    clock_.AdvanceSeconds(0.75);  // no tick since
    StatusReport status = control_.Status();
    EXPECT_EQ(status.Project, "Alpha");
    EXPECT_EQ(status.State, "counting");
    EXPECT_EQ(status.Begin, begun);
    EXPECT_NEAR(status.Length, 3.75 * kOneSecond, 1e-7);
    EXPECT_NEAR(status.Total, 3.75 * kOneSecond, 1e-7);
    const CommandReply reply = Run(RequestVerb::Status);
    // Whole seconds as the text counts them.
    EXPECT_NE(reply.Text.find("\"length\":\"0h 0m 3s\",\"length_seconds\":3,"), std::string::npos)
        << reply.Text;
    EXPECT_NE(reply.Text.find("+01:00\""), std::string::npos) << reply.Text;

    Run(RequestVerb::Toggle);
    clock_.AdvanceSeconds(30);
    status = control_.Status();
    EXPECT_EQ(status.State, "paused");
    EXPECT_NEAR(status.Length, 3.75 * kOneSecond, 1e-7);
    Run(RequestVerb::End);
    EXPECT_EQ(control_.Status().State, "idle");
}

TEST_F(ExecuteTest, AFailedSaveIsAnErrorWithItsReasonAndTheWindowIsToldToo) {
    control_.List().LoadProject("Alpha");
    fs_.FailCreates = true;
    const CommandReply reply = Run(RequestVerb::Toggle);
    EXPECT_EQ(reply.Kind, ReplyKind::Failed);
    EXPECT_NE(reply.Text.find("Cannot create file"), std::string::npos) << reply.Text;
    EXPECT_FALSE(control_.Counter().Running());
    EXPECT_EQ(host_.Calls, std::vector<std::string>{"ShowErrorLater"});

    host_.CloseError = "Cannot create file settings";
    EXPECT_EQ(Run(RequestVerb::Quit).Text, "Cannot create file settings");
    host_.CloseError.clear();
    EXPECT_EQ(Run(RequestVerb::Quit).Kind, ReplyKind::Done);
}

}  // namespace
}  // namespace vel
