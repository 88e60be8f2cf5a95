// The status line: ISO 8601 with the offset the local clock had, JSON that escapes
// what must be escaped, and the controller's live status and its commands from
// outside, the running session's note among them.
#include "control/CommandStatus.h"

#include <gtest/gtest.h>

#include <QAction>

#include "control/SessionControl.h"
#include "core/NotesFile.h"
#include "core/ProjectFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// A date that cannot be encoded fails the calling test but does not stop it, so the cases after it
// still run. The milliseconds are always 0; a case that needs a fraction adds it itself.
TDateTime At(int year, int month, int day, int hour, int minute, int second) {
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, 0}, value));
    return value;
}

// Central European rules, roughly: summer time from 2026-03-29 01:00 UTC to
// 2026-10-25 01:00 UTC.
int CentralEurope(std::int64_t utc) {
    // Half-open: the first second of summer time already gives 7200 (+02:00), and the second at
    // which it ends already gives 3600 (+01:00).
    return utc >= 1774746000 && utc < 1792890000 ? 7200 : 3600;
}

// The offset function is asked by UTC, while each case hands in a local time, so the December and
// July cases only pass if the offset fits the date given and not the day the test runs. In the
// negative case -(3 * 3600 + 30 * 60) is -12600 seconds and must print as -03:30, one sign for
// hours and minutes together.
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
    // In the rounding case 03:04:59.6 becomes 03:05:00: the carry has to reach the minutes, and
    // the seconds must never read 60.
    for (const auto& c : cases) EXPECT_EQ(IsoLocalTime(c.Local, c.Offset), c.Text);
}

TEST(JsonStringTest, EscapesQuotesControlsAndBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"Alpha", "\"Alpha\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"a\tb\n\r", "\"a\\tb\\n\\r\""},
        {"bell\x07 esc\x1b del\x7f", "\"bell\\u0007 esc\\u001b del\\u007f\""},
        {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
        {"bad \xFF end", "\"bad \\ufffd end\""},
        {"cut \xC3", "\"cut \\ufffd\""},
        {"overlong \xC0\xAF", "\"overlong \\ufffd\\ufffd\""},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << text;
}

// The first and last reports both leave the note out, yet it reads null when idle and "" when
// counting.
TEST(StatusJsonTest, WhatIsNotThereIsNull) {
    const OffsetAt utc = [](std::int64_t) { return 0; };
    EXPECT_EQ(StatusJson({"", "idle", 0, 0, 0}, utc),
              "{\"project\":null,\"state\":\"idle\",\"begin\":null,\"length\":null,"
              "\"length_seconds\":null,\"total\":null,\"total_seconds\":null,\"note\":null}");
    // 65 seconds split into 0h 1m 5s, and 3725 = 3600 + 2 * 60 + 5 into 1h 2m 5s; the plain second
    // counts stand beside the texts. The note's quotes and line break must come out escaped, or
    // the reply would no longer be one line of JSON.
    EXPECT_EQ(StatusJson({"Alpha", "paused", At(2026, 1, 2, 3, 4, 5), 65 * kOneSecond,
                          3725 * kOneSecond, "fixed \"it\"\nthen tested"},
                         utc),
              "{\"project\":\"Alpha\",\"state\":\"paused\",\"begin\":\"2026-01-02T03:04:05+00:00\","
              "\"length\":\"0h 1m 5s\",\"length_seconds\":65,\"total\":\"1h 2m 5s\","
              "\"total_seconds\":3725,\"note\":\"fixed \\\"it\\\"\\nthen tested\"}");
    // Running without a note: an empty one, so a panel bar can tell it from idle.
    EXPECT_NE(StatusJson({"Alpha", "counting", At(2026, 1, 2, 3, 4, 5), 0, 0}, utc)
                  .find(",\"note\":\"\"}"),
              std::string::npos);
}

// The host a command line meets: a dialog may be open.
class DialogHost final : public ControlHost {
public:
    // Empty means no dialog, and commands go through.
    std::string Waiting;  // the refusal while a dialog is open
    // Only four calls are recorded, in order. Ticks, icon updates and the window toggles stay
    // silent, so that tests can compare the whole list exactly.
    std::vector<std::string> Calls;
    // What closing reports back; empty means it went well.
    std::string CloseError;

    // Catches nothing: an exception from the step goes on to whoever called the guard.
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

// Runs requests straight through SessionControl::Execute, without a channel, on two empty projects
// in a temporary directory. The clock is moved by the tests, so lengths can be predicted.
class ExecuteTest : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("Alpha.velp", "");
        dir_.Write("Beta.velp", "");
        control_.SetHost(&host_);
        // A fixed hour east of UTC, so that the status text does not depend on the time zone of
        // the machine.
        control_.SetOffsetAt([](std::int64_t) { return 3600; });
    }
    // Leaves the request's note unset, which for the Note verb means asking and not setting.
    CommandReply Run(RequestVerb verb, const std::string& project = "") {
        return control_.Execute({verb, project});
    }
    // Counts by size, 16 bytes to a record; an incomplete record at the end would be rounded away.
    std::size_t Records(const char* file) const { return dir_.Read(file).size() / 16; }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_;
    DialogHost host_;
    // Declared last, so it is built after the file system and clock it is given and destroyed
    // before them and the host.
    SessionControl control_{fs_, clock_, dir_.Path()};
};

struct Refusal {
    RequestVerb Verb;
    const char* Project;
    const char* Reason;
};

// One session is led through idle, counting, paused and paused under a dialog, so each block
// depends on the state the one before it left. The order of the commands cannot be changed freely.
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
    // Pausing works once; the second try below needs this state, and so do the checks under the
    // dialog.
    ASSERT_EQ(Run(RequestVerb::Pause).Kind, ReplyKind::Done);
    EXPECT_EQ(Run(RequestVerb::Pause).Text, "the session is paused already");

    // A dialog waits: nothing moves, but status and show still answer.
    host_.Waiting = "a dialog is open";
    // The dialog's reason comes before any other: Pause would otherwise answer that the session is
    // paused already, and Begin that one is running.
    for (RequestVerb verb :
         {RequestVerb::Begin, RequestVerb::End, RequestVerb::Pause, RequestVerb::Continue,
          RequestVerb::Toggle, RequestVerb::Report, RequestVerb::Quit}) {
        const CommandReply reply = Run(verb);
        EXPECT_EQ(reply.Kind, ReplyKind::Refused) << VerbName(verb);
        EXPECT_EQ(reply.Text, "a dialog is open");
    }
    // Still paused, so neither End nor Continue nor Toggle took effect before being refused.
    EXPECT_TRUE(control_.Counter().Paused());
    EXPECT_EQ(Run(RequestVerb::Status).Kind, ReplyKind::Done);
    EXPECT_EQ(Run(RequestVerb::Show).Kind, ReplyKind::Done);
    // ProjectOpened is from the Begin of Alpha and ShowWindow from Show. There is no "Close", so
    // the refused Quit never got as far as closing.
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ProjectOpened", "ShowWindow"}));
}

// The clock runs 5 seconds to a tick and 2 more without one before the switch. Alpha must then
// hold one session of 5 seconds, not 7, and Beta must be counting.
TEST_F(ExecuteTest, BeginInAnotherProjectEndsAndSavesTheRunningOneFirst) {
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    clock_.AdvanceSeconds(5);
    control_.TimerTimer();
    clock_.AdvanceSeconds(2);
    // Letter case aside, as the settings' last project is found.
    ASSERT_EQ(Run(RequestVerb::Begin, "beta").Kind, ReplyKind::Done);
    EXPECT_EQ(control_.List().CurrentProject(), "Beta");
    EXPECT_TRUE(control_.Counter().Counting());
    // Fatal when it fails, because the next check reads the first record.
    ASSERT_EQ(Records("Alpha.velp"), 1u);
    // The end saves what the last tick counted.
    EXPECT_NEAR(DecodeSessions(dir_.Read("Alpha.velp"))[0].SessionLength, 5 * kOneSecond, 1e-6);
    // Beta's session is still running, yet its record is in the file already: beginning writes it,
    // without waiting for a tick or the end.
    EXPECT_EQ(Records("Beta.velp"), 1u);
    // The window was told of both openings.
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ProjectOpened", "ProjectOpened"}));
    EXPECT_EQ(control_.ActionBeginEnd()->text().toStdString(), "&End session");
}

// Unlike the saved length, the status does not stop at the last tick: 3 seconds with a tick and
// 0.75 without give 3.75.
TEST_F(ExecuteTest, TheStatusIsLiveBetweenTicksAndTheTotalHasTheRunningSessionUpToNow) {
    dir_.Write("Alpha.velp", "");
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    // Read after the Begin and still expected to be equal, since the fake clock is not advanced in
    // between.
    const TDateTime begun = clock_.Now();
    clock_.AdvanceSeconds(3);
    control_.TimerTimer();
    clock_.AdvanceSeconds(0.75);  // no tick since
    StatusReport status = control_.Status();
    EXPECT_EQ(status.Project, "Alpha");
    EXPECT_EQ(status.State, "counting");
    EXPECT_EQ(status.Begin, begun);
    EXPECT_NEAR(status.Length, 3.75 * kOneSecond, 1e-7);
    // Equal to the length because Alpha had no earlier sessions to add.
    EXPECT_NEAR(status.Total, 3.75 * kOneSecond, 1e-7);
    // 3.75 seconds are reported as 3, cut and not rounded to 4, whereas a time of day in
    // IsoLocalTime is rounded.
    const CommandReply reply = Run(RequestVerb::Status);
    // Whole seconds as the text counts them.
    EXPECT_NE(reply.Text.find("\"length\":\"0h 0m 3s\",\"length_seconds\":3,"), std::string::npos)
        << reply.Text;
    EXPECT_NE(reply.Text.find("+01:00\""), std::string::npos) << reply.Text;

    // Toggle pauses a counting session. The 0.75 seconds since the tick must stay in the length,
    // and the 30 seconds that follow must not be added.
    Run(RequestVerb::Toggle);
    clock_.AdvanceSeconds(30);
    status = control_.Status();
    EXPECT_EQ(status.State, "paused");
    EXPECT_NEAR(status.Length, 3.75 * kOneSecond, 1e-7);
    Run(RequestVerb::End);
    EXPECT_EQ(control_.Status().State, "idle");
}

TEST_F(ExecuteTest, AFailedSaveIsAnErrorWithItsReasonAndTheWindowIsToldToo) {
    // Loaded directly and not by a command, so the host hears of no opening and its list below
    // holds the error alone.
    control_.List().LoadProject("Alpha");
    fs_.FailCreates = true;
    const CommandReply reply = Run(RequestVerb::Toggle);
    EXPECT_EQ(reply.Kind, ReplyKind::Failed);
    EXPECT_NE(reply.Text.find("Cannot create file"), std::string::npos) << reply.Text;
    // The session whose first save failed must not go on running.
    EXPECT_FALSE(control_.Counter().Running());
    EXPECT_EQ(host_.Calls, std::vector<std::string>{"ShowErrorLater"});

    // Quit passes on the host's own text as its reply; with the text cleared the same command
    // succeeds.
    host_.CloseError = "Cannot create file settings";
    EXPECT_EQ(Run(RequestVerb::Quit).Text, "Cannot create file settings");
    host_.CloseError.clear();
    EXPECT_EQ(Run(RequestVerb::Quit).Kind, ReplyKind::Done);
}

// The rows the view was told to show a new note in.
class NoteView final : public TimeRecordsView {
public:
    // Repeats are kept, so a test can count how often the view was told.
    std::vector<int> NotesChanged;
    void UpdateInfo() override {}
    void UpdateButtons() override {}
    void FillSessionGrid() override {}
    void ShowTickedSession(int) override {}
    void NoteChanged(int index) override { NotesChanged.push_back(index); }
};

// The request's third field decides what the Note verb does: unset asks for the note, an empty
// text clears it, any other text sets it.
class NoteExecuteTest : public ExecuteTest {
protected:
    // Always a set, even for "".
    CommandReply SetNote(const std::string& text) {
        return control_.Execute({RequestVerb::Note, "", text});
    }
    CommandReply AskNote() { return control_.Execute({RequestVerb::Note, ""}); }
    // The notes file as it is on disk now; none when there is no file.
    std::vector<NoteRecord> NotesOnDisk(const char* project) const {
        // The notes lie beside the project file under the same name. A missing file and one
        // without notes both give an empty list.
        const std::string name = std::string(project) + ".velnotes";
        return dir_.Exists(name) ? DecodeNotes(dir_.Read(name)) : std::vector<NoteRecord>{};
    }
};

TEST_F(NoteExecuteTest, SetPrintAndClearTheCountingSessionsNoteSavedAtOnce) {
    NoteView view;
    control_.SetView(&view);
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    // Having no note is not a refusal: the answer is Done with an empty text.
    const CommandReply none = AskNote();
    EXPECT_EQ(none.Kind, ReplyKind::Done);
    EXPECT_EQ(none.Text, "");

    const std::string note = "fixed the login form\nand tested\tit";
    ASSERT_EQ(SetNote(note).Kind, ReplyKind::Done);
    // On disk before any tick or end, and the grid's row told.
    std::vector<NoteRecord> saved = NotesOnDisk("Alpha");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Text, note);
    // Row 0, as Alpha has only this one session.
    EXPECT_EQ(view.NotesChanged, std::vector<int>{0});
    // Asked for, it comes escaped for the line.
    EXPECT_EQ(AskNote().Text, "fixed the login form\\nand tested\\tit");
    EXPECT_NE(Run(RequestVerb::Status)
                  .Text.find(",\"note\":\"fixed the login form\\nand "
                             "tested\\tit\"}"),
              std::string::npos);

    // Paused, it is still the session's own.
    ASSERT_EQ(Run(RequestVerb::Pause).Kind, ReplyKind::Done);
    ASSERT_EQ(SetNote("while paused").Kind, ReplyKind::Done);
    EXPECT_EQ(AskNote().Text, "while paused");
    // The same text again changes nothing and tells no one.
    ASSERT_EQ(SetNote("while paused").Kind, ReplyKind::Done);
    // Two entries for three sets: the first note and "while paused", but nothing for the
    // repetition.
    EXPECT_EQ(view.NotesChanged, (std::vector<int>{0, 0}));

    ASSERT_EQ(SetNote("").Kind, ReplyKind::Done);
    EXPECT_EQ(AskNote().Text, "");
    // A cleared note leaves no record behind, not even an empty one.
    EXPECT_TRUE(NotesOnDisk("Alpha").empty());

    // The note stays with its session after the end.
    ASSERT_EQ(SetNote("kept").Kind, ReplyKind::Done);
    ASSERT_EQ(Run(RequestVerb::End).Kind, ReplyKind::Done);
    saved = NotesOnDisk("Alpha");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Text, "kept");
    EXPECT_EQ(control_.List().Note(0), "kept");
}

TEST_F(NoteExecuteTest, RefusedWithItsReasonAndNothingChanged) {
    std::string fourByteCharacters;
    // Four bytes that make one character, so the text is 4000 bytes long but 1000 characters, just
    // at the limit: characters are counted, not bytes.
    for (int i = 0; i < 1000; ++i) fourByteCharacters += "\xF0\x9F\x98\x80";
    const struct {
        const char* What;
        std::optional<std::string> Note;  // none: asked for
        const char* Reason;               // "": done
    } idle[] = {
        {"asked for with no session", std::nullopt, "no session is counting"},
        {"set with no session", "x", "no session is counting"},
    };
    control_.List().LoadProject("Alpha");
    for (const auto& c : idle) {
        const CommandReply reply = control_.Execute({RequestVerb::Note, "", c.Note});
        EXPECT_EQ(reply.Kind, ReplyKind::Refused) << c.What;
        EXPECT_EQ(reply.Text, c.Reason) << c.What;
    }

    ASSERT_EQ(Run(RequestVerb::Begin).Kind, ReplyKind::Done);
    ASSERT_EQ(SetNote("before").Kind, ReplyKind::Done);
    // The lengths try both sides of the limit, 1000 and 1001. The bytes \xED\xA0\x80 have the form
    // of a three-byte character but encode a surrogate, which UTF-8 does not allow. "\r\n" is
    // refused for its \r, although \n alone is accepted.
    const struct {
        const char* What;
        std::string Note;
        const char* Reason;  // "": done
    } counting[] = {
        {"a character too many", std::string(1001, 'a'), "a note is at most 1000 characters"},
        {"1000 characters of four bytes", fourByteCharacters, ""},
        {"1000 line breaks", std::string(1000, '\n'), ""},
        {"not UTF-8", "caf\xE9", "a note must be valid UTF-8 text"},
        {"a surrogate's bytes", "\xED\xA0\x80", "a note must be valid UTF-8 text"},
        {"a carriage return", "a\r\nb",
         "a note holds no control characters but line breaks and tabs"},
        {"an escape character", "\x1B[31mred",
         "a note holds no control characters but line breaks and tabs"},
    };
    for (const auto& c : counting) {
        // Read anew for each case, because the accepted ones replace the note: the refusals after
        // the line breaks must leave those in place, not "before".
        const std::string before = control_.List().Note(0);
        const CommandReply reply = SetNote(c.Note);
        if (*c.Reason) {
            EXPECT_EQ(reply.Kind, ReplyKind::Refused) << c.What;
            EXPECT_EQ(reply.Text, c.Reason) << c.What;
            EXPECT_EQ(control_.List().Note(0), before) << c.What;
        } else {
            EXPECT_EQ(reply.Kind, ReplyKind::Done) << c.What;
            // at() throws when no note was saved, which fails the test instead of reading past the
            // end.
            EXPECT_EQ(NotesOnDisk("Alpha").at(0).Text, c.Note) << c.What;
        }
    }

    // A dialog waits: the note is not set under it, but may be read.
    ASSERT_EQ(SetNote("before").Kind, ReplyKind::Done);
    host_.Waiting = "a dialog is open";
    EXPECT_EQ(SetNote("under the dialog").Text, "a dialog is open");
    // Clearing is a change like any other, so the dialog stops it too.
    EXPECT_EQ(SetNote("").Text, "a dialog is open");
    EXPECT_EQ(AskNote().Kind, ReplyKind::Done);
    EXPECT_EQ(AskNote().Text, "before");
}

// The note outlives the failed write in memory, and End, once files can be created again, writes
// it without its being sent a second time.
TEST_F(NoteExecuteTest, AFailedSaveIsAnErrorAndTheNoteIsSavedWithTheNextSave) {
    ASSERT_EQ(Run(RequestVerb::Begin, "Alpha").Kind, ReplyKind::Done);
    fs_.FailCreates = true;
    const CommandReply reply = SetNote("typed while the disk was full");
    EXPECT_EQ(reply.Kind, ReplyKind::Failed);
    EXPECT_NE(reply.Text.find("Cannot create file"), std::string::npos) << reply.Text;
    // The failure is reported twice, in the reply and to the host.
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ProjectOpened", "ShowErrorLater"}));
    fs_.FailCreates = false;
    ASSERT_EQ(Run(RequestVerb::End).Kind, ReplyKind::Done);
    ASSERT_EQ(NotesOnDisk("Alpha").size(), 1u);
    EXPECT_EQ(NotesOnDisk("Alpha")[0].Text, "typed while the disk was full");
}

}  // namespace
}  // namespace vel
