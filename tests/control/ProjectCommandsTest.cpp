// The project list's commands over a real folder, asked through a scripted window:
// what each asks, what it leaves in the folder and open, and what a failure leaves.
#include "control/ProjectCommands.h"

#include <gtest/gtest.h>

#include <QAction>

#include "core/ProjectFile.h"
#include "tests/control/CommandTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ScriptedView;
using Calls = std::vector<std::string>;

// TDateTime counts in days, so kNow - 1 in SetUp is a session that began exactly one day before
// the fake clock's time.
constexpr TDateTime kNow = 46000.5;

class ProjectCommandsTest : public testing::Test {
protected:
    // Alpha holds one session and Beta none, so a SessionCount() of 1 or 0 tells the tests whose
    // content the list holds.
    void SetUp() override {
        const TSession worked[] = {{kNow - 1, kOneHour}};
        dir_.Write("Alpha.velp", EncodeSessions(worked));
        dir_.Write("Beta.velp", "");
        control_.SetHost(&host_);
        control_.SetView(&view_);
    }
    // QAction::trigger() does nothing on a disabled action, so a test of a command's own refusal
    // has to call commands_ directly.
    void Trigger(Command command) { control_.ActionOf(command)->trigger(); }
    const std::string& Open() const { return control_.List().CurrentProject(); }

    // Members are built in this order and destroyed in reverse. control_ is given fs_, clock_ and
    // the folder's path, and commands_ is given control_ and view_, so each has to stand after
    // what it is given.
    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_{kNow};
    test::GuardHost host_;
    ScriptedView view_;
    SessionControl control_{fs_, clock_, dir_.Path()};
    ProjectCommands commands_{control_, view_, fs_, dir_.Path()};
};

TEST_F(ProjectCommandsTest, NewAsksAnEmptyNameAndLeavesTheOpenProjectOpen) {
    control_.List().LoadProject("Alpha");
    view_.TakeCalls();
    // One scripted name serves one question. The second trigger below finds none left, which
    // counts as Cancel.
    view_.Names = {"Gamma"};
    Trigger(Command::NewProject);
    // Nothing follows "name " because the field opens empty. The project list is refilled, but no
    // "info" or "grid" comes, as the open project did not change.
    EXPECT_EQ(view_.TakeCalls(), (Calls{"name ", "projects"}));
    EXPECT_TRUE(dir_.Exists("Gamma.velp"));
    EXPECT_EQ(dir_.Read("Gamma.velp"), "");
    EXPECT_EQ(Open(), "Alpha");
    EXPECT_EQ(control_.List().SessionCount(), 1);

    // Cancel: nothing made, the list not refilled.
    Trigger(Command::NewProject);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"name "}));
    EXPECT_TRUE(host_.Errors.empty());
}

TEST_F(ProjectCommandsTest, ANewProjectThatCannotBeMadeLeavesTheFolderAndTheList) {
    fs_.FailCreates = true;
    view_.Names = {"Gamma"};
    Trigger(Command::NewProject);
    ASSERT_EQ(host_.Errors.size(), 1u);
    EXPECT_NE(host_.Errors[0].find("Cannot create file"), std::string::npos) << host_.Errors[0];
    // The name was asked for, but the missing "projects" shows that a failed create does not
    // refill the list.
    EXPECT_EQ(view_.TakeCalls(), (Calls{"name "}));
    EXPECT_FALSE(dir_.Exists("Gamma.velp"));
}

TEST_F(ProjectCommandsTest, DeleteAsksForTheChosenProjectAndClosesTheOpenOne) {
    control_.List().LoadProject("Alpha");
    view_.TakeCalls();
    // Nothing chosen: nothing asked.
    Trigger(Command::DeleteProject);
    EXPECT_TRUE(view_.TakeCalls().empty());

    view_.Selected = "Beta";
    view_.Answers = {false};
    Trigger(Command::DeleteProject);
    EXPECT_EQ(view_.TakeCalls(),
              (Calls{"confirm Are you sure you wish to remove project 'Beta'?"}));
    EXPECT_TRUE(dir_.Exists("Beta.velp"));
    EXPECT_EQ(Open(), "Alpha");

    // Beta is removed while Alpha is the open project, and Alpha is closed all the same, though
    // its file stays.
    view_.Answers = {true};
    Trigger(Command::DeleteProject);
    EXPECT_FALSE(dir_.Exists("Beta.velp"));
    EXPECT_TRUE(dir_.Exists("Alpha.velp"));
    // Whichever was open, none is afterwards.
    EXPECT_EQ(Open(), "");
    EXPECT_EQ(control_.List().SessionCount(), 0);
    // The question comes first, then the refills: the project list, and the info and grid of a
    // project that is no longer open.
    EXPECT_EQ(view_.TakeCalls(), (Calls{"confirm Are you sure you wish to remove project 'Beta'?",
                                        "projects", "info", "grid"}));
}

TEST_F(ProjectCommandsTest, AProjectNamedByTheBareEndingIsChosenToo) {
    // A file ".velp" lists as the project "": choosing it is not choosing nothing.
    dir_.Write(".velp", "");
    view_.Selected = "";
    view_.Answers = {false};
    Trigger(Command::DeleteProject);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"confirm Are you sure you wish to remove project ''?"}));
}

TEST_F(ProjectCommandsTest, RenameShowsTheOpenProjectsNameAndOpensTheNewOne) {
    control_.List().LoadProject("Alpha");
    view_.TakeCalls();
    // The dialog shows the open project's name, whichever row is chosen.
    view_.Selected = "Beta";
    // A nullopt in the script is a Cancel, just like a script that has run out.
    view_.Names = {std::nullopt};
    Trigger(Command::RenameProject);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"name Alpha"}));
    EXPECT_TRUE(dir_.Exists("Alpha.velp"));
    EXPECT_TRUE(dir_.Exists("Beta.velp"));

    view_.Selected = "Alpha";

    view_.Names = {"Omega"};
    Trigger(Command::RenameProject);
    EXPECT_FALSE(dir_.Exists("Alpha.velp"));
    // Alpha's one session is read back from the new file, so the rename carried the content over
    // and did not merely make an empty Omega.
    EXPECT_EQ(DecodeSessions(dir_.Read("Omega.velp")).size(), 1u);
    EXPECT_EQ(Open(), "Omega");
    EXPECT_EQ(control_.List().SessionCount(), 1);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"name Alpha", "projects", "info", "grid"}));
}

TEST_F(ProjectCommandsTest, AChosenProjectThatFailsToOpenLeavesTheEarlierOneOpen) {
    control_.List().LoadProject("Alpha");
    view_.Selected = "Beta";
    // Set only after Alpha was loaded, so that the opening of Beta is what fails.
    fs_.FailOpens = true;
    Trigger(Command::OpenProject);
    ASSERT_EQ(host_.Errors.size(), 1u);
    EXPECT_NE(host_.Errors[0].find("Cannot open file"), std::string::npos) << host_.Errors[0];
    EXPECT_EQ(Open(), "Alpha");
    EXPECT_EQ(control_.List().SessionCount(), 1);

    // With opens working again the same command goes through. The count falls from 1 to 0 because
    // Beta is empty, so the list really was replaced.
    fs_.FailOpens = false;
    Trigger(Command::OpenProject);
    EXPECT_EQ(Open(), "Beta");
    EXPECT_EQ(control_.List().SessionCount(), 0);
}

// While a session runs (counting or held) the project commands are not offered, and
// called all the same they ask nothing and change nothing.
TEST_F(ProjectCommandsTest, NothingMovesWhileASessionRuns) {
    control_.List().LoadProject("Alpha");
    control_.BeginEnd();
    // The order of the passes matters: the first finds the session counting, as BeginEnd() left
    // it, and the second holds that same session.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "counting");
        if (held) control_.PauseContinue();
        view_.TakeCalls();
        // Row, names and answer stand ready, so a command that did go through would have what it
        // needs to change the folder. Gamma is there twice, once for New and once for Rename.
        view_.Selected = "Beta";
        view_.Names = {"Gamma", "Gamma"};
        view_.Answers = {true};
        for (Command command : {Command::OpenProject, Command::NewProject, Command::DeleteProject,
                                Command::RenameProject}) {
            EXPECT_FALSE(control_.ActionOf(command)->isEnabled());
            Trigger(command);
        }
        // Called past the disabled actions, these reach the refusal inside the commands
        // themselves.
        commands_.ProjectListClick();
        commands_.ButtonNewProjectClick();
        commands_.ButtonDeleteProjectClick();
        commands_.ButtonRenameProjectClick();
        EXPECT_TRUE(view_.TakeCalls().empty());
        EXPECT_EQ(Open(), "Alpha");
        EXPECT_TRUE(dir_.Exists("Beta.velp"));
        EXPECT_FALSE(dir_.Exists("Gamma.velp"));
    }
    // Ends the session while it is held, after which all four actions are offered again.
    control_.BeginEnd();
    for (Command command : {Command::OpenProject, Command::NewProject, Command::DeleteProject,
                            Command::RenameProject})
        EXPECT_TRUE(control_.ActionOf(command)->isEnabled());
}

}  // namespace
}  // namespace vel
