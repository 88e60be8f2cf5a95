// A save whose one change is a session's length writes those 8 bytes where they lie;
// every other save replaces the file whole. A power cut at any step of the write in
// place leaves the old length or the new one, and every other byte as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "platform/Errors.h"
#include "platform/SystemReason.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectionFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ManualWriteQueue.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::FaultInjectionFileSystem;
using test::RecordBytes;
using UnsyncedPatch = FaultInjectionFileSystem::UnsyncedPatch;

// A record takes 16 bytes, the begin first and the length in its last 8, so the length of index i
// lies at 16 * i + 8: here at 8, 24 and 40, and at 56 for a session added behind these three. The
// tests name those offsets as text, because that is how they stand in the recorded events.
const std::vector<TSession> kThree = {{45000.25, 0.01}, {45001.5, 0.02}, {45002.75, 0.03}};

// Encodes a whole record and cuts off its first 8 bytes, so the begin of 0 given here never
// reaches the result. What is left is the length just as a save stores it, ready to be compared
// with 8 bytes taken from the file.
std::string LengthBytes(double length) {
    return RecordBytes({TSession{0, length}}).substr(8);
}

// The kinds of step the file system passed on, without their files.
std::vector<std::string> Steps(const FaultInjectionFileSystem& fs) {
    std::vector<std::string> steps;
    for (const std::string& e : fs.Events) steps.push_back(e.substr(0, e.find(' ')));
    return steps;
}

class InPlaceSaveTest : public testing::Test {
protected:
    // Writes the file through the directory helper rather than through fs_, then loads it and
    // drops what the load recorded. After this the events hold just the steps of the test's own
    // saves. It can be called again within a test: the file and the list both start afresh,
    // whatever the round before left.
    void Open(const std::vector<TSession>& sessions) {
        dir_.Write("Work.velp", RecordBytes(sessions));
        list_.LoadProject("Work");
        fs_.Events.clear();
    }
    std::string File() const { return dir_.File("Work.velp"); }
    std::vector<TSession> Listed() const {
        return {list_.Sessions().begin(), list_.Sessions().end()};
    }

    // The order of these members matters: list_ is built from the directory, the file system and
    // the clock, so they come before it. Members are destroyed in reverse, so the list also goes
    // before the file system and the queue it may have been given.
    test::TempDir dir_;
    FaultInjectionFileSystem fs_{DefaultFileSystem()};
    test::FakeClock clock_;
    test::ManualWriteQueue queue_;  // for the writes behind, where a test sets it
    SessionList list_{fs_, clock_, dir_.Path()};
};

// One row of the table below. The change starts from kThree just loaded and must not do the final
// save itself, as the test does that and looks at its steps. A row that needs a save in between
// has to clear the events afterwards, or the earlier steps would be counted too.
struct ChangeCase {
    const char* what;
    std::function<void(SessionList&, test::TempDir&, FaultInjectionFileSystem&)> change;
    const char* patchedAt;  // the offset written in place, or nullptr: replaced whole
};

// Each row is judged twice: by the steps the save took and by the file, which must equal the list
// in memory. The second check matters most where the file was altered behind the list's back: with
// a fourth record in it, a write of 8 bytes at 24 would leave that record there, while a whole
// save brings back the three listed ones.
TEST_F(InPlaceSaveTest, OnlyALengthChangedAloneIsWrittenInPlace) {
    // Makes an earlier save part of a row without its steps being counted. The rows using it show
    // that a save in place, or a whole one after an insert, becomes the new state that the next
    // change is measured against: the added session has index 3, so its length is then patched at
    // 3 * 16 + 8 = 56.
    const auto saved = [](SessionList& list, FaultInjectionFileSystem& fs) {
        list.SaveProject();
        fs.Events.clear();
    };
    const ChangeCase cases[] = {
        {"one length", [](SessionList& l, auto&, auto&) { l.SetSessionLength(1, 0.5); }, "24"},
        {"the same length twice",
         [](SessionList& l, auto&, auto&) {
             l.SetSessionLength(2, 0.5);
             l.SetSessionLength(2, 0.6);
         },
         "40"},
        {"a length after a save in place",
         [&](SessionList& l, auto&, auto& fs) {
             l.SetSessionLength(0, 0.5);
             saved(l, fs);
             l.SetSessionLength(0, 0.6);
         },
         "8"},
        {"a length after a session added and saved",
         [&](SessionList& l, auto&, auto& fs) {
             l.InsertSession({45003.0, 0});
             saved(l, fs);
             l.SetSessionLength(3, 0.6);
         },
         "56"},
        {"two sessions' lengths",
         [](SessionList& l, auto&, auto&) {
             l.SetSessionLength(0, 0.5);
             l.SetSessionLength(1, 0.5);
         },
         nullptr},
        {"a length and a session added",
         [](SessionList& l, auto&, auto&) {
             l.SetSessionLength(0, 0.5);
             l.InsertSession({45003.0, 0});
         },
         nullptr},
        {"a session removed", [](SessionList& l, auto&, auto&) { l.DeleteSession(1); }, nullptr},
        {"nothing", [](SessionList&, auto&, auto&) {}, nullptr},
        {"a file that grew meanwhile",
         [](SessionList& l, test::TempDir& d, auto&) {
             d.Write("Work.velp", RecordBytes({kThree[0], kThree[1], kThree[2], kThree[2]}));
             l.SetSessionLength(1, 0.5);
         },
         nullptr},
        {"a file with another begin at that place",
         [](SessionList& l, test::TempDir& d, auto&) {
             d.Write("Work.velp", RecordBytes({kThree[0], {45001.75, 0.02}, kThree[2]}));
             l.SetSessionLength(1, 0.5);
         },
         nullptr},
        {"a file removed meanwhile",
         [](SessionList& l, test::TempDir& d, auto&) {
             std::remove(d.File("Work.velp").c_str());
             l.SetSessionLength(1, 0.5);
         },
         nullptr},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kThree);
        c.change(list_, dir_, fs_);
        list_.SaveProject();
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
        if (c.patchedAt) {
            // The full events are compared here, not just their kinds, so the offset, the count of
            // 8 bytes and the file must be right, and no further step may come before, between or
            // after the two.
            EXPECT_EQ(fs_.Events,
                      (std::vector<std::string>{"patch " + File() + " " + c.patchedAt + " 8",
                                                "datasync " + File()}));
        } else {
            EXPECT_EQ(Steps(fs_), (std::vector<std::string>{"sync", "replace", "syncdir"}));
        }
    }
}

// The file is 3 * 16 + 4 = 52 bytes long, and the load takes the three whole records. The one
// changed length would qualify for a write in place, but that would leave the 4 odd bytes at the
// end, so the save must replace the file, which is then 48 bytes long.
TEST_F(InPlaceSaveTest, APartialRecordAtTheEndIsDroppedByAWholeSave) {
    dir_.Write("Work.velp", RecordBytes(kThree) + "tail");
    list_.LoadProject("Work");
    fs_.Events.clear();
    list_.SetSessionLength(1, 0.5);
    list_.SaveProject();
    EXPECT_EQ(Steps(fs_), (std::vector<std::string>{"sync", "replace", "syncdir"}));
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
}

// The double must be able to find a mix, or the power-cut test below could not fail:
// a write across a sector's edge, cut after its first sector, is half old, half new.
TEST(FaultInjectionPatchTest, AnUnsyncedWriteAcrossASectorsEdgeCanBeTorn) {
    struct Case {
        const char* what;
        UnsyncedPatch atCut;
        std::uint64_t offset;
        bool sync;
        std::string expected;  // bytes 500..523 after the cut
    };
    const std::string old(24, 'o');
    // The 16 bytes written at 504 reach to 519 and cross the edge at 512, so 8 of them fall in
    // each sector. In the window from 500 to 523 that gives 4 old bytes, 8 new ones in the first
    // sector, 8 in the second and 4 old ones. With the first sector kept, the second group of 8
    // goes back to old as well, which makes the 12 at the end.
    const Case cases[] = {
        {"across the edge, first sector kept", UnsyncedPatch::FirstSectorKept, 504, false,
         "oooo"
         "nnnnnnnn"
         "oooooooooooo"},
        {"across the edge, lost", UnsyncedPatch::Lost, 504, false, old},
        {"across the edge, kept", UnsyncedPatch::Kept, 504, false,
         "oooo"
         "nnnnnnnnnnnnnnnn"
         "oooo"},
        {"across the edge, synced", UnsyncedPatch::Lost, 504, true,
         "oooo"
         "nnnnnnnnnnnnnnnn"
         "oooo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.Write("f", std::string(1024, 'o'));
        FaultInjectionFileSystem fs(DefaultFileSystem());
        fs.PatchAtCut = c.atCut;
        auto file = fs.OpenForPatch(dir.File("f"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->WriteAt(c.offset, std::string(16, 'n')));
        if (c.sync) {
            ASSERT_TRUE(file->Sync());
        }
        // The file is closed before the cut, so the "lost" row also shows that closing does not
        // count as a sync: the bytes are gone all the same. In the synced row the cut mode is Lost
        // too, yet the new bytes stay.
        file.reset();
        fs.DropUnsyncedData();
        const std::string after = dir.Read("f");
        ASSERT_EQ(after.size(), 1024u);
        EXPECT_EQ(after.substr(500, 24), c.expected);
    }
}

// Cuts the power before each of the four steps of a save in place, under each of the three fates
// of unsynced bytes, and once after the save has returned. Every round loads the same 64 sessions
// again, so no round builds on the file that an earlier cut left.
TEST_F(InPlaceSaveTest, APowerCutAtEachStepLeavesTheOldLengthOrTheNewNeverAMix) {
    // The running session's length ends exactly at the first sector's edge: 31 * 16 + 8 = 504.
    std::vector<TSession> sessions;
    for (int i = 0; i < 64; ++i) sessions.push_back({45000.0 + i, 0.001 * (i + 1)});
    constexpr int kIndex = 31;
    constexpr std::size_t kOffset = kIndex * kRecordSize + 8;
    const std::string before = RecordBytes(sessions);
    const double newLength = 0.125;
    const std::string oldBytes = before.substr(kOffset, 8);
    const std::string newBytes = LengthBytes(newLength);

    for (const UnsyncedPatch atCut :
         {UnsyncedPatch::Lost, UnsyncedPatch::Kept, UnsyncedPatch::FirstSectorKept}) {
        for (int step = 1; step <= 5; ++step) {  // 5: no cut during the save, one after it
            SCOPED_TRACE("cut mode " + std::to_string(static_cast<int>(atCut)) + ", step " +
                         std::to_string(step));
            Open(sessions);
            const SteadyTime savedAt = list_.LastSaveSteady();
            fs_.PatchAtCut = atCut;
            fs_.CutBeforePatchStep = step <= 4 ? step : 0;
            // Time must pass before the save. Otherwise a new stamp would equal the one from
            // before, and the check below could not tell a save that was stamped from one that was
            // cut off.
            clock_.AdvanceSeconds(61);
            list_.SetSessionLength(kIndex, newLength);
            bool cut = false;
            try {
                list_.SaveProject();
            } catch (const FaultInjectionFileSystem::PowerCut&) {
                cut = true;
            }
            if (!cut) fs_.DropUnsyncedData();
            EXPECT_EQ(cut, step <= 4);
            EXPECT_EQ(list_.LastSaveSteady() == savedAt, cut)
                << "stamped only by a save that returned";

            const std::string after = dir_.Read("Work.velp");
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(after.substr(0, kOffset), before.substr(0, kOffset));
            EXPECT_EQ(after.substr(kOffset + 8), before.substr(kOffset + 8));
            const std::string found = after.substr(kOffset, 8);
            EXPECT_TRUE(found == oldBytes || found == newBytes);
            // Before the write nothing can have changed; after the sync the new length holds.
            if (step <= 3) {
                EXPECT_EQ(found, oldBytes);
            }
            if (step == 5) {
                EXPECT_EQ(found, newBytes);
            }
            // Before step 4 the write is done but not yet synced, so the cut mode decides. The 8
            // bytes at 504 to 511 lie wholly in the first sector, so keeping that sector keeps the
            // whole length: FirstSectorKept gives the same result as Kept, and no mix.
            if (step == 4) {
                EXPECT_EQ(found, atCut == UnsyncedPatch::Lost ? oldBytes : newBytes);
            }
        }
    }
}

// Fails the write in place or its sync, as a failing disk does.
class FailingPatches final : public test::FileSystemWrapper {
public:
    using FileSystemWrapper::FileSystemWrapper;
    // Both flags are looked up through the owner at each write or sync, not when the file is
    // opened, so a change also reaches a file that is already open. For the same reason this
    // object must outlive the files it hands out. They are plain bools: where a writer thread is
    // at work, set them before the save is handed over or after it was waited for.
    bool FailWrite = false;
    bool FailSync = false;

    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override {
        auto file = FileSystemWrapper::OpenForPatch(path);
        // A file that the wrapped system will not open for patching must stay a null pointer.
        // Wrapped in a Failing, it would look open to the caller and its first use would go
        // through null.
        if (!file) return nullptr;
        return std::make_unique<Failing>(std::move(file), *this);
    }

private:
    class Failing final : public PatchableFile {
    public:
        Failing(std::unique_ptr<PatchableFile> file, FailingPatches& owner)
            : file_(std::move(file)), owner_(owner) {}
        std::uint64_t Size() override { return file_->Size(); }
        bool ReadAt(std::uint64_t offset, std::span<char> out) override {
            return file_->ReadAt(offset, out);
        }
        bool WriteAt(std::uint64_t offset, std::string_view data) override {
            // With the flag set the wrapped file is not called at all, so a failed write leaves
            // the bytes alone and a recording system below sees no step. A failed sync is
            // different: the write before it has gone through.
            return !owner_.FailWrite && file_->WriteAt(offset, data);
        }
        bool Sync() override { return !owner_.FailSync && file_->Sync(); }

    private:
        std::unique_ptr<PatchableFile> file_;
        FailingPatches& owner_;
    };
};

// The error must leave the list unstamped, with LastSave still 0, and make it give up writing in
// place for the next save. After a failed sync nobody can say which bytes reached the disk, so
// even a single changed length, which would otherwise be patched, has to go through a whole
// replace.
TEST(InPlaceSaveFailureTest, AFailedWriteInPlaceIsReportedAndTheNextSaveIsWhole) {
    for (const bool failSync : {false, true}) {
        SCOPED_TRACE(failSync ? "the sync fails" : "the write fails");
        test::TempDir dir;
        dir.Write("Work.velp", RecordBytes(kThree));
        FaultInjectionFileSystem recorded(DefaultFileSystem());
        FailingPatches fs(recorded);
        test::FakeClock clock;
        SessionList list(fs, clock, dir.Path());
        list.LoadProject("Work");
        list.SetSessionLength(1, 0.5);
        (failSync ? fs.FailSync : fs.FailWrite) = true;
        try {
            list.SaveProject();
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Detail(), dir.File("Work.velp"));  // the file, where no reason is known
        }
        EXPECT_EQ(list.LastSave(), 0);
        const std::vector<TSession> stored = DecodeSessions(dir.Read("Work.velp"));
        ASSERT_EQ(stored.size(), 3u);
        // Either length is accepted: a refused write leaves 0.02, while a failed sync comes after
        // 0.5 was already written. What must not appear is a third value.
        EXPECT_TRUE(stored[1].SessionLength == 0.02 || stored[1].SessionLength == 0.5);

        // Healthy again, the next save writes the file whole, even for one more length.
        fs.FailSync = fs.FailWrite = false;
        list.SetSessionLength(1, 0.75);
        recorded.Events.clear();
        list.SaveProject();
        EXPECT_EQ(Steps(recorded), (std::vector<std::string>{"sync", "replace", "syncdir"}));
        EXPECT_EQ(DecodeSessions(dir.Read("Work.velp"))[1].SessionLength, 0.75);
    }
}

TEST(InPlaceSaveFailureTest, AFullDiskNamesTheFileAndTheReason) {
    test::TempDir dir;
    dir.Write("Work.velp", RecordBytes(kThree));
    test::FaultyFileSystem fs;
    test::FakeClock clock;
    SessionList list(fs, clock, dir.Path());
    list.LoadProject("Work");
    list.SetSessionLength(2, 0.5);
    // The budget of 3 bytes is less than the 8 of the length. The file must then be unchanged byte
    // for byte, with no part of the new length in it, and this time the error's detail carries a
    // reason after the file's name.
    fs.WriteBudget = 3;
    try {
        list.SaveProject();
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Stream write error");
        EXPECT_EQ(e.Detail(), dir.File("Work.velp") + ": " + kReasonDiskFull);
    }
    EXPECT_EQ(dir.Read("Work.velp"), RecordBytes(kThree));
}

// The clock's saves: Begin adds a session and replaces the file; every save after it
// until End, an autosave, a pause, an answer about time away, writes the length in place.
TEST_F(InPlaceSaveTest, TheClocksSavesAfterBeginWriteTheLengthInPlace) {
    Open(kThree);
    test::RecordingTimer timer;
    SessionCounter counter(list_, clock_, timer);
    counter.Begin();  // the new session goes last: index 3, its length at 56
    EXPECT_EQ(Steps(fs_), (std::vector<std::string>{"sync", "replace", "syncdir"}));

    const std::vector<std::string> inPlace = {"patch " + File() + " 56 8", "datasync " + File()};
    // The steps run in this order on one counter and build on each other: the discard needs the
    // pause before it, and the end starts by continuing. Each must give exactly one write in
    // place, so the tick five seconds after continuing must not start an autosave of its own.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a tick's autosave",
         [&] {
             clock_.AdvanceSeconds(61);
             counter.Tick();
         }},
        {"a pause", [&] { counter.Pause(); }},
        {"a discard while held", [&] { counter.Discard(1.0 / 86400); }},
        {"the end",
         [&] {
             counter.Continue();
             clock_.AdvanceSeconds(5);
             counter.Tick();
             counter.End();
         }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        fs_.Events.clear();
        s.act();
        // This fixture sets no queue, so the list's own writer thread does the autosave. Without
        // the wait, the events and the file would be read while that thread may still be writing.
        list_.FinishBackgroundSave();  // the autosave's write goes on behind
        EXPECT_EQ(fs_.Events, inPlace);
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
    }
    ASSERT_EQ(list_.SessionCount(), 4);
    // Lengths are in days, hence the factor 86400. The clock ran 61 seconds before the pause and 5
    // after it, and the discard took away 1.0 / 86400, one second: 61 + 5 - 1 = 65.
    EXPECT_NEAR(list_.Sessions()[3].SessionLength * 86400, 65.0, 1e-3);
}

// The autosave's write in place goes on behind, on a queue the test runs by hand.
class BackgroundSaveTest : public InPlaceSaveTest {
protected:
    // Runs before each test's body, so no save can reach the list's own thread first. From then on
    // a write behind stays pending until the test runs the queue or the list itself finishes it.
    void SetUp() override { list_.SetWriteQueue(queue_); }

    // A session begun after kThree's (index 3, its length at 56), then a tick a minute
    // on: its autosave is handed over.
    void AutosaveHandedOver() {
        Open(kThree);
        counter_.Begin();
        clock_.AdvanceSeconds(61);
        fs_.Events.clear();
        counter_.Tick();
    }

    test::RecordingTimer timer_;
    SessionCounter counter_{list_, clock_, timer_};
};

// The check of the file leaves no event, so the list of events is still empty after the tick while
// one write is pending. The save is stamped at the handover already, not when the write is done;
// if the write then fails, the stamp is taken back, as the tests of cuts and failures below show.
TEST_F(BackgroundSaveTest, TheAutosaveChecksTheFileAtOnceAndWritesItBehind) {
    AutosaveHandedOver();
    EXPECT_TRUE(fs_.Events.empty());
    EXPECT_EQ(queue_.Pending(), 1u);
    EXPECT_EQ(list_.LastSaveSteady(), clock_.Steady());

    queue_.RunAll();
    EXPECT_EQ(fs_.Events,
              (std::vector<std::string>{"patch " + File() + " 56 8", "datasync " + File()}));
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
}

TEST_F(BackgroundSaveTest, EverySaveAndLoadWaitsForTheWriteBehindFirst) {
    const struct {
        const char* what;
        std::function<void()> act;
        // What the action adds once the pending write is done. An empty list means no step of its
        // own: a load or a clear just waits, and the next autosave puts its write on the queue
        // again. The end follows the tick with no time passed and replaces the file whole.
        std::vector<std::string> ownSteps;  // after the write behind
    } cases[] = {
        {"a save, as the close's",
         [this] {
             clock_.AdvanceSeconds(1);
             counter_.Tick();
             list_.SaveProject();
         },
         {"patch", "datasync"}},
        {"a pause", [this] { counter_.Pause(); }, {"patch", "datasync"}},
        {"the end", [this] { counter_.End(); }, {"sync", "replace", "syncdir"}},
        {"the next autosave",
         [this] {
             clock_.AdvanceSeconds(61);
             counter_.Tick();
         },
         {}},
        {"a load", [this] { list_.LoadProject("Work"); }, {}},
        {"closing the project", [this] { list_.LoadProject(""); }, {}},
        {"clearing the list", [this] { list_.Clear(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutosaveHandedOver();
        c.act();
        std::vector<std::string> expected = {"patch", "datasync"};
        expected.insert(expected.end(), c.ownSteps.begin(), c.ownSteps.end());
        EXPECT_EQ(Steps(fs_), expected);
        // Only the next autosave leaves one of its own behind.
        queue_.RunAll();
        // Closing the project or clearing the list empties it, while the file keeps its four
        // records, so there is nothing to compare. Running the queue first also leaves nothing
        // pending for the next round.
        if (list_.SessionCount() > 0) {
            EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
        }
    }
}

TEST_F(BackgroundSaveTest, APowerCutAtEachStepLeavesTheOldLengthOrTheNewNeverAMix) {
    // As the save in place above: the length ends at the first sector's edge.
    std::vector<TSession> sessions;
    for (int i = 0; i < 64; ++i) sessions.push_back({45000.0 + i, 0.001 * (i + 1)});
    constexpr int kIndex = 31;
    constexpr std::size_t kOffset = kIndex * kRecordSize + 8;
    const std::string before = RecordBytes(sessions);
    const std::string oldBytes = before.substr(kOffset, 8);
    const std::string newBytes = LengthBytes(0.125);

    for (const UnsyncedPatch atCut :
         {UnsyncedPatch::Lost, UnsyncedPatch::Kept, UnsyncedPatch::FirstSectorKept}) {
        for (int step = 1; step <= 5; ++step) {  // 1, 2 here; 3, 4 behind; 5 none
            SCOPED_TRACE("cut mode " + std::to_string(static_cast<int>(atCut)) + ", step " +
                         std::to_string(step));
            Open(sessions);
            const SteadyTime savedAt = list_.LastSaveSteady();
            fs_.PatchAtCut = atCut;
            fs_.CutBeforePatchStep = step <= 4 ? step : 0;
            clock_.AdvanceSeconds(61);
            list_.SetSessionLength(kIndex, 0.125);
            bool cutHere = false;
            bool cutBehind = false;
            try {
                list_.SaveProjectInBackground();
            } catch (const FaultInjectionFileSystem::PowerCut&) {
                cutHere = true;
            }
            EXPECT_EQ(queue_.Pending(), cutHere ? 0u : 1u);
            // Called even when the cut already came in the handover: nothing is pending then, and
            // it must return without throwing. For steps 3 and 4 the cut happens in the queued
            // write, and this call is where its exception comes out.
            try {
                list_.FinishBackgroundSave();
            } catch (const FaultInjectionFileSystem::PowerCut&) {
                cutBehind = true;
            }
            EXPECT_EQ(cutHere, step <= 2);
            EXPECT_EQ(cutBehind, step == 3 || step == 4);
            if (step == 5) fs_.DropUnsyncedData();
            // For steps 3 and 4 the handover had gone well and the write was cut later, so the
            // time before the handover must be back in place. Otherwise the list would count a
            // save that never held.
            EXPECT_EQ(list_.LastSaveSteady() == savedAt, step <= 4)
                << "stamped only by a save that reached the disk";

            const std::string after = dir_.Read("Work.velp");
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(after.substr(0, kOffset), before.substr(0, kOffset));
            EXPECT_EQ(after.substr(kOffset + 8), before.substr(kOffset + 8));
            const std::string found = after.substr(kOffset, 8);
            if (step <= 3) {
                EXPECT_EQ(found, oldBytes);
            }
            if (step == 4) {
                EXPECT_EQ(found, atCut == UnsyncedPatch::Lost ? oldBytes : newBytes);
            }
            if (step == 5) {
                EXPECT_EQ(found, newBytes);
            }

            // After a cut the next save writes the file whole.
            fs_.Events.clear();
            list_.SaveProject();
            if (step <= 4) {
                EXPECT_EQ(Steps(fs_), (std::vector<std::string>{"sync", "replace", "syncdir"}));
            }
            EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(Listed()));
        }
    }
}

// Follows a failure through three ticks: the first hands the write over, the second throws its
// error once and clears the flag, the third saves again. The list writes through the failing
// wrapper around fs_, so the steps that get through are still recorded there.
TEST_F(BackgroundSaveTest, AFailedWriteBehindIsToldByTheNextTickAndTheSaveAfterIsWhole) {
    FailingPatches failing(fs_);
    SessionList list(failing, clock_, dir_.Path());
    test::ManualWriteQueue queue;
    list.SetWriteQueue(queue);
    SessionCounter counter(list, clock_, timer_);
    dir_.Write("Work.velp", RecordBytes(kThree));
    list.LoadProject("Work");
    counter.Begin();
    const SteadyTime begun = list.LastSaveSteady();
    clock_.AdvanceSeconds(61);
    failing.FailSync = true;
    counter.Tick();
    EXPECT_FALSE(list.BackgroundSaveFailed());
    queue.RunAll();
    EXPECT_TRUE(list.BackgroundSaveFailed());

    // The next tick tells it, with the file named, whether or not a save is due.
    clock_.AdvanceSeconds(1);
    try {
        counter.Tick();
        ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Detail(), File());
    }
    EXPECT_FALSE(list.BackgroundSaveFailed());
    EXPECT_EQ(list.LastSaveSteady(), begun);

    // The stamps are back, so the tick after saves at once, whole.
    failing.FailSync = false;
    fs_.Events.clear();
    // One more second is enough for a save because the stamp is back at Begin's: 61 + 1 + 1 = 63
    // seconds have passed since then. Measured from the failed handover it would be 2, and no save
    // would be due. This save is made within the tick itself, so the queue stays empty.
    clock_.AdvanceSeconds(1);
    counter.Tick();
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_EQ(Steps(fs_), (std::vector<std::string>{"sync", "replace", "syncdir"}));
    EXPECT_EQ(DecodeSessions(dir_.Read("Work.velp")).at(3).SessionLength,
              list.Sessions()[3].SessionLength);
    EXPECT_EQ(list.LastSaveSteady(), clock_.Steady());
}

// The list's own writer: a thread of its own, whose failure comes back to the list.
TEST(BackgroundSaveThreadTest, TheListsOwnWriterWritesBehindAndBringsBackItsFailure) {
    for (const bool failSync : {false, true}) {
        SCOPED_TRACE(failSync ? "the sync fails" : "written");
        test::TempDir dir;
        dir.Write("Work.velp", RecordBytes(kThree));
        FailingPatches fs(DefaultFileSystem());
        test::FakeClock clock;
        SessionList list(fs, clock, dir.Path());
        list.LoadProject("Work");
        list.SetSessionLength(1, 0.5);
        fs.FailSync = failSync;
        list.SaveProjectInBackground();
        if (failSync) {
            EXPECT_THROW(list.FinishBackgroundSave(), EWriteError);
        } else {
            list.FinishBackgroundSave();
        }
        fs.FailSync = false;
        list.SaveProject();
        EXPECT_EQ(DecodeSessions(dir.Read("Work.velp")).at(1).SessionLength, 0.5);
    }
}

}  // namespace
}  // namespace vel
