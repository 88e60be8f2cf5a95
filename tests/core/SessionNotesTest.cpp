/*
 * Checks that a note stays with its session while the list is edited, saved and loaded again. The
 * table of changes edits a NotedProject through its list or counter, saves, and reads the folder
 * back with a second SessionList, so what it compares has passed through Work.velp and
 * Work.velnotes. In memory a note hangs on a session's index; in a note record it is keyed by the
 * session's begin and its ordinal among sessions of that begin. One test exercises that binding
 * directly with BindNotes and NoteRecords, without files.
 */
#include "core/SessionNotes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/NotesFile.h"
#include "core/ProjectFile.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::RecordBytes;

// A noted session as a fresh load of the folder finds it.
struct Noted {
    TDateTime Begin;
    double Length;  // < 0: any (a running session's)
    std::string Note;
};

// A project of three sessions, the first and the last noted, open and saved.
struct NotedProject {
    // Declaration order matters: list is built from fs, clock and dir, and counter from list,
    // clock and timer, so each must come after what it uses.
    test::TempDir dir;
    test::FaultyFileSystem fs;
    test::FakeClock clock;
    test::RecordingTimer timer;
    SessionList list{fs, clock, dir.Path()};
    SessionCounter counter{list, clock, timer};

    explicit NotedProject(bool withNotes = true) {
        // The records are written raw and loaded, giving indexes 0, 1 and 2. Index 1 stays without
        // a note, so cases can also touch an unnoted session.
        dir.Write("Work.velp", RecordBytes({{45000.25, 0.01}, {45001.5, 0.02}, {45002.75, 0.03}}));
        list.LoadProject("Work");
        if (withNotes) {
            list.SetNote(0, "alpha");
            list.SetNote(2, "gamma\nsecond line");
        }
        list.SaveProject();
    }

    // Runs for seconds, a tick each.
    void Run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // The clock moves before the tick, so each tick finds one more second gone: Run(5) is
            // five ticks over five seconds.
            clock.AdvanceSeconds(1);
            counter.Tick();
        }
    }

    // What a fresh list reads back from the folder.
    std::vector<Noted> Reloaded() {
        // A second list over the same folder shares none of the first one's sessions or notes, so
        // whatever it finds came from the files.
        SessionList fresh(fs, clock, dir.Path());
        fresh.LoadProject("Work");
        std::vector<Noted> noted;
        for (const SessionNotes::Entry& e : fresh.Notes().Entries()) {
            // The entry's index is resolved against the loaded sessions, so a note bound to the
            // wrong session shows up as a wrong begin or length.
            const TSession& s = fresh.Sessions()[static_cast<std::size_t>(e.Index)];
            noted.push_back({s.SessionBegin, s.SessionLength, e.Text});
        }
        return noted;
    }
};

TEST(SessionNotesTest, ANoteFollowsItsSessionThroughEveryChange) {
    // Each case gets a new FakeClock and does not advance it before Begin, so a default clock's
    // time is the begin of the running session.
    const TDateTime started = test::FakeClock().Now();
    const struct {
        const char* change;
        std::function<void(NotedProject&)> act;
        std::vector<Noted> expected;
    } cases[] = {
        {"nothing",
         [](NotedProject&) {},
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.03, "gamma\nsecond line"}}},
        {"an earlier session added",
         [](NotedProject& p) {
             // Goes in before all the others, so alpha must move from index 0 to 1 and gamma from
             // 2 to 3.
             p.list.InsertSession({44000, 1});
         },
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.03, "gamma\nsecond line"}}},
        {"an unnoted session removed",
         [](NotedProject& p) { p.list.DeleteSession(1); },
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.03, "gamma\nsecond line"}}},
        {"the noted session removed",
         [](NotedProject& p) { p.list.DeleteSession(0); },
         {{45002.75, 0.03, "gamma\nsecond line"}}},
        {"begin edited past the others",
         [](NotedProject& p) {
             // The new begin sorts after 45002.75, so the session leaves index 0 for the end and
             // alpha has to move with it.
             p.list.ReplaceSession(0, {45003.0, 0.01});
         },
         {{45002.75, 0.03, "gamma\nsecond line"}, {45003.0, 0.01, "alpha"}}},
        {"length edited",
         [](NotedProject& p) {
             p.list.ReplaceSession(2, {45002.75, 0.5});
         },
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.5, "gamma\nsecond line"}}},
        {"a session of the same begin added in front",
         [](NotedProject& p) {
             // The newcomer takes index 0 ahead of the session with the same begin. Alpha's
             // ordinal for that begin turns from 0 to 1, and the newcomer must not inherit the
             // note.
             EXPECT_EQ(p.list.InsertSession({45000.25, 0.7}), 0);
         },
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.03, "gamma\nsecond line"}}},
        {"two sessions of one begin, each its own note",
         [](NotedProject& p) {
             p.list.InsertSession({45000.25, 0.7});
             p.list.SetNote(0, "the other");
         },
         {{45000.25, 0.7, "the other"},
          {45000.25, 0.01, "alpha"},
          {45002.75, 0.03, "gamma\nsecond line"}}},
        {"one of two with one begin edited away",
         [](NotedProject& p) {
             p.list.InsertSession({45000.25, 0.7});
             p.list.SetNote(0, "the other");
             // Index 1 is alpha's session, pushed up by the insert. Once it has a begin of its own
             // its ordinal falls back to 0, while "the other" keeps ordinal 0 under the old begin.
             p.list.ReplaceSession(1, {45001.0, 0.01});
         },
         {{45000.25, 0.7, "the other"},
          {45001.0, 0.01, "alpha"},
          {45002.75, 0.03, "gamma\nsecond line"}}},
        {"a note removed",
         [](NotedProject& p) { p.list.SetNote(0, ""); },
         {{45002.75, 0.03, "gamma\nsecond line"}}},
        {"a note rewritten",
         [](NotedProject& p) { p.list.SetNote(2, "gamma, later"); },
         {{45000.25, 0.01, "alpha"}, {45002.75, 0.03, "gamma, later"}}},
        {"the running session noted, paused, continued, ended",
         [](NotedProject& p) {
             p.counter.Begin();
             p.list.SetNote(p.counter.CurrentIndex(), "running");
             p.Run(5);
             p.counter.Pause();
             // Passes without a tick while paused and must not count: 5 + 5 seconds remain, not
             // 70.
             p.clock.AdvanceSeconds(60);
             p.counter.Continue();
             p.Run(5);
             p.counter.End();
         },
         {{45000.25, 0.01, "alpha"},
          {45002.75, 0.03, "gamma\nsecond line"},
          {started, 10 * kOneSecond, "running"}}},
        {"time away discarded from the running session",
         [](NotedProject& p) {
             p.counter.Begin();
             p.list.SetNote(p.counter.CurrentIndex(), "running");
             p.Run(90);
             // 90 seconds run less 60 discarded leaves the 30 expected; the begin stays where it
             // was.
             p.counter.Discard(60 * kOneSecond);
             p.counter.End();
         },
         {{45000.25, 0.01, "alpha"},
          {45002.75, 0.03, "gamma\nsecond line"},
          {started, 30 * kOneSecond, "running"}}},
        {"the running session held at the start of time away",
         [](NotedProject& p) {
             p.counter.Begin();
             p.list.SetNote(p.counter.CurrentIndex(), "running");
             // Taken before the run, as a point 20 seconds ahead. Holding from there after 50
             // seconds keeps 20 and drops the last 30.
             const SteadyTime from = p.clock.Steady() + test::FakeClock::FromSeconds(20);
             p.Run(50);
             p.counter.HoldSince(from);
             p.counter.End();
         },
         {{45000.25, 0.01, "alpha"},
          {45002.75, 0.03, "gamma\nsecond line"},
          {started, 20 * kOneSecond, "running"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Built anew for each case, so no edit or clock time leaks into the next one.
        NotedProject p;
        c.act(p);
        p.list.SaveProject();
        const std::vector<Noted> got = p.Reloaded();
        // Fatal on purpose: the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Begins must survive exactly, as they are part of a note's key; lengths get a small
            // tolerance because the counted ones come from floating-point arithmetic.
            EXPECT_EQ(got[i].Begin, c.expected[i].Begin) << i;
            EXPECT_NEAR(got[i].Length, c.expected[i].Length, 1e-9) << i;
            EXPECT_EQ(got[i].Note, c.expected[i].Note) << i;
        }
        // The file holds no note whose session is gone.
        EXPECT_EQ(DecodeNotes(p.dir.Read("Work.velnotes")).size(), c.expected.size());
    }
}

// Runs the same edits on a project with notes and one without. Notes must live wholly in their own
// file, leaving the project file unaffected by them.
TEST(SessionNotesTest, TheProjectFileIsTheSameBytesWithNotesAsWithout) {
    NotedProject noted(true);
    NotedProject plain(false);
    for (NotedProject* p : {&noted, &plain}) {
        p->list.InsertSession({45000.25, 0.5});
        // After the insert, index 3 is the 45002.75 session, which carries gamma in the noted
        // project; its new begin moves it to the front.
        p->list.ReplaceSession(3, {44000, 0.25});
        p->counter.Begin();
        p->Run(3);
        p->counter.End();
        p->list.SaveProject();
    }
    EXPECT_EQ(noted.dir.Read("Work.velp"), plain.dir.Read("Work.velp"));
    // Three sessions loaded, one inserted and one counted make five; the replacement adds none.
    EXPECT_EQ(noted.dir.Read("Work.velp").size(), 5 * kRecordSize);
    EXPECT_TRUE(noted.dir.Exists("Work.velnotes"));
    EXPECT_FALSE(plain.dir.Exists("Work.velnotes"));
}

TEST(SessionNotesTest, AFileReadOutOfOrderKeepsNotesByBeginAndOrdinal) {
    // Begin 5 occurs at indexes 0, 2 and 4, which are its ordinals 0, 1 and 2 in file order. The
    // list is left unsorted to show that binding does not depend on sorted begins.
    const std::vector<TSession> sessions = {{5, 1}, {3, 1}, {5, 2}, {1, 1}, {5, 3}};
    const std::vector<NoteRecord> records = {
        {std::bit_cast<std::uint64_t>(5.0), 2, "third five"},
        {std::bit_cast<std::uint64_t>(1.0), 0, "one"},
        {std::bit_cast<std::uint64_t>(5.0), 0, "first five"},
        {std::bit_cast<std::uint64_t>(7.0), 0, "no such session"},
        {std::bit_cast<std::uint64_t>(3.0), 1, "no second three"},
    };
    // Counts the records that find no session: begin 7 does not occur, and begin 3 occurs once, so
    // its ordinal 1 has no match.
    std::size_t orphans = 0;
    const SessionNotes notes = BindNotes(sessions, records, orphans);
    EXPECT_EQ(orphans, 2u);
    EXPECT_EQ(notes.Note(0), "first five");
    EXPECT_EQ(notes.Note(1), "");
    EXPECT_EQ(notes.Note(3), "one");
    EXPECT_EQ(notes.Note(4), "third five");
    // Written back, the same keys.
    std::size_t again = 0;
    // NoteRecords derives the keys again from the indexes; binding them to the same sessions must
    // lose nothing.
    const SessionNotes back = BindNotes(sessions, NoteRecords(sessions, notes), again);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(back.Entries().size(), 3u);
    EXPECT_EQ(back.Note(4), "third five");
}

TEST(SessionNotesTest, NotesOfGoneSessionsAreLeftOutAndCleanedByTheNextSave) {
    NotedProject p;
    // Another copy of the program, one that knows no notes, removed the first session.
    p.dir.Write("Work.velp", RecordBytes({{45001.5, 0.02}, {45002.75, 0.03}}));
    // Work.velnotes still holds both notes here. Alpha's begin is gone, so its note is dropped,
    // and gamma's session is now index 1.
    p.list.LoadProject("Work");
    EXPECT_EQ(p.list.Notes().Count(), 1u);
    EXPECT_EQ(p.list.Note(1), "gamma\nsecond line");
    // Nothing was edited since the load, yet this save must still rewrite the notes file without
    // the dropped note.
    p.list.SaveProject();
    EXPECT_EQ(DecodeNotes(p.dir.Read("Work.velnotes")).size(), 1u);
}

TEST(SessionNotesTest, TextThatCannotBeANoteChangesNothing) {
    NotedProject p;
    EXPECT_THROW(p.list.SetNote(0, std::string(1001, 'a')), Exception);
    // The byte 0xFF cannot occur in UTF-8. As with the overlong text above, the refusal must come
    // before the stored note is touched.
    EXPECT_THROW(p.list.SetNote(0, "\xFF"), Exception);
    EXPECT_EQ(p.list.Note(0), "alpha");
}

}  // namespace
}  // namespace vel
