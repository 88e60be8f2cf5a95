/*
 * Puts a session list in front of a notes file that is missing, unreadable, impossible to move or
 * failing on disk, and checks that the sessions stay usable and that the file's bytes are not
 * lost. Loading a project leaves the notes alone; they are read by ReadNotes, when they are asked
 * for, or before a change of the list. So a test must trigger that reading before it looks for a
 * message or a moved file. A file that cannot be used is moved to a free ".unread" name, and the
 * recording view catches the message about it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NotesFile.h"
#include "core/SessionList.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::RecordBytes;

const std::vector<TSession> kTwo = {{45000.25, 0.01}, {45001.5, 0.02}};

class NotesDamageTest : public testing::Test {
protected:
    NotesDamageTest() {
        dir_.Write("Work.velp", RecordBytes(kTwo));
        list_.SetView(&view_);
    }

    std::vector<std::string> LeftOutMessages() const {
        std::vector<std::string> messages;
        // The search from position 0 matches just calls that begin with the name, and 13 is the
        // length of that name with its space, so the bare message text is left.
        for (const std::string& call : view_.Calls)
            if (call.rfind("NotesLeftOut ", 0) == 0) messages.push_back(call.substr(13));
        return messages;
    }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_;
    test::RecordingView view_;
    SessionList list_{fs_, clock_, dir_.Path()};
};

TEST_F(NotesDamageTest, AMissingNotesFileIsNoNotesAndNoMessage) {
    list_.LoadProject("Work");
    EXPECT_EQ(list_.SessionCount(), 2);
    EXPECT_TRUE(list_.Notes().Empty());
    EXPECT_TRUE(LeftOutMessages().empty());
    // Saving a project without notes must not leave an empty notes file behind.
    list_.SaveProject();
    EXPECT_FALSE(dir_.Exists("Work.velnotes"));
}

TEST_F(NotesDamageTest, AnUnreadableNotesFileIsKeptAsideAndTheProjectOpens) {
    // A note refers to its session by the bits of the begin, taken as an integer; 45000.25 is the
    // begin of the first session in kTwo. The truncated row is this valid file without its last 3
    // bytes.
    const std::string good = EncodeNotes({{std::bit_cast<std::uint64_t>(45000.25), 0, "kept"}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"foreign", "\x89PNG\r\n\x1a\n not notes at all"},
        {"truncated", good.substr(0, good.size() - 3)},
        {"damaged inside", "velnotes 1\n40e5f90800000000 0 99\nshort\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_.Calls.clear();
        dir_.Write("Work.velnotes", c.bytes);
        // The first name is already taken, so the unreadable file has to go to "-2" and the
        // earlier one must survive.
        dir_.Write("Work.velnotes.unread", "an earlier one, never written over");
        list_.LoadProject("Work");
        EXPECT_EQ(list_.CurrentProject(), "Work");
        EXPECT_EQ(list_.SessionCount(), 2);
        // The load has not read the notes, so asking for them here comes before the checks of the
        // moved file.
        EXPECT_TRUE(list_.Notes().Empty());
        EXPECT_FALSE(dir_.Exists("Work.velnotes"));
        EXPECT_EQ(dir_.Read("Work.velnotes.unread"), "an earlier one, never written over");
        EXPECT_EQ(dir_.Read("Work.velnotes.unread-2"), c.bytes);
        const std::vector<std::string> messages = LeftOutMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("The notes of project 'Work' could not be read"),
                  std::string::npos)
            << messages[0];
        EXPECT_NE(messages[0].find(dir_.File("Work.velnotes.unread-2")), std::string::npos)
            << messages[0];
        // A note written now makes a fresh file; the one kept aside stays.
        list_.SetNote(1, "new");
        list_.SaveProject();
        EXPECT_EQ(DecodeNotes(dir_.Read("Work.velnotes")).size(), 1u);
        EXPECT_EQ(dir_.Read("Work.velnotes.unread-2"), c.bytes);
        // Frees the name for the next round, which expects its own file at "-2" again.
        std::remove(dir_.File("Work.velnotes.unread-2").c_str());
        std::remove(dir_.File("Work.velnotes").c_str());
    }
}

// When the rename fails, the file stays where it is and the list must stop saving notes for this
// project: the note typed meanwhile stays out of the file, and the damaged bytes remain as they
// were.
TEST_F(NotesDamageTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    dir_.Write("Work.velnotes", "damaged");
    fs_.FailRenames = true;
    list_.LoadProject("Work");
    EXPECT_EQ(list_.SessionCount(), 2);
    list_.ReadNotes();
    ASSERT_EQ(LeftOutMessages().size(), 1u);
    EXPECT_NE(LeftOutMessages()[0].find("no note is saved into it"), std::string::npos);
    list_.SetNote(0, "typed meanwhile");
    list_.SaveProject();
    EXPECT_EQ(dir_.Read("Work.velnotes"), "damaged");
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kTwo));
}

TEST_F(NotesDamageTest, TheNotesFileIsReadWhenFirstNeededNotByTheLoad) {
    dir_.Write("Work.velnotes", "damaged");
    list_.LoadProject("Work");
    EXPECT_FALSE(list_.NotesLoaded());
    EXPECT_TRUE(dir_.Exists("Work.velnotes"));
    // A change of the list reads them first, bound to the list as it was read.
    list_.InsertSession({44000, 1});
    EXPECT_TRUE(list_.NotesLoaded());
    EXPECT_FALSE(dir_.Exists("Work.velnotes"));
    EXPECT_EQ(LeftOutMessages().size(), 1u);
}

TEST_F(NotesDamageTest, ANotesFileThatFailsToReadIsLeftOutToo) {
    dir_.Write("Work.velnotes", EncodeNotes({{std::bit_cast<std::uint64_t>(45000.25), 0, "x"}}));
    // The project's own read failing: its failure stands, the notes are not touched.
    fs_.FailReads = true;
    EXPECT_THROW(list_.LoadProject("Work"), Exception);
    EXPECT_TRUE(dir_.Exists("Work.velnotes"));
    // The notes alone failing: the project opens, the file is kept aside.
    fs_.FailReads = false;
    list_.LoadProject("Work");
    // Set after the load, so the project file opens normally and just the reading of the notes
    // meets the failure. Moving the file aside still works, as a rename does not open it.
    fs_.FailOpens = true;
    list_.ReadNotes();
    fs_.FailOpens = false;
    EXPECT_EQ(list_.SessionCount(), 2);
    EXPECT_TRUE(list_.Notes().Empty());
    EXPECT_TRUE(dir_.Exists("Work.velnotes.unread"));
    ASSERT_EQ(LeftOutMessages().size(), 1u);
    EXPECT_NE(LeftOutMessages()[0].find("Cannot open file " + dir_.File("Work.velnotes")),
              std::string::npos);
}

TEST_F(NotesDamageTest, AFailedNotesSaveIsWrittenByTheNextSave) {
    list_.LoadProject("Work");
    list_.SetNote(0, "first");
    const TDateTime before = list_.LastSave();
    // The project file takes its 32 bytes; the notes file fails.
    fs_.WriteBudget = 32;
    // Two records of 16 bytes use up the budget of 32, so nothing is left for the notes. The save
    // as a whole has failed: LastSave stays, and the note still counts as unsaved, so the next
    // save writes it.
    EXPECT_THROW(list_.SaveProject(), Exception);
    EXPECT_EQ(list_.LastSave(), before);
    EXPECT_FALSE(dir_.Exists("Work.velnotes"));
    fs_.WriteBudget = -1;
    list_.SaveProject();
    EXPECT_EQ(DecodeNotes(dir_.Read("Work.velnotes"))[0].Text, "first");
}

}  // namespace
}  // namespace vel
