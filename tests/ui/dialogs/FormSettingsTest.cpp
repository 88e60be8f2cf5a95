/*
 * Checks that TFormSettings loads two options from the settings record into check boxes when
 * shown, and on OK writes them back and calls the save callback. Cancelling by button, Esc or
 * close box must leave the record alone and save nothing. A table of cases covers the ways of
 * closing, and single tests cover a failing save, repeated showings and minimising. The callback
 * notes the record's values at the time of the call, which shows whether they were written before
 * saving.
 */
#include "ui/VelSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "platform/Errors.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

// Clicks on the box itself: a check box takes clicks on its box and caption only.
void Tick(QCheckBox* box) {
    // Without a position the click would go to the middle of the widget, which in a wide check box
    // can lie beyond the end of the caption. Six pixels from the left, at half height, is on the
    // box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

enum class Finish { ButtonOK, EnterOnOK, ButtonCancel, Esc, CloseBox };

struct SettingsCase {
    const char* name;
    bool promptBefore, runBefore;
    bool tickPrompt, tickRun;  // clicked once each
    Finish finish;
    int result;
    bool promptAfter, runAfter;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.name;
}

// dialog_ is given settings_ and a callback that uses saves_ and saveFails_, so these are declared
// before it.
class FormSettingsTest : public testing::TestWithParam<SettingsCase> {
protected:
    int Show(const std::function<void()>& steps) {
        return test::RunModal(
            dialog_, [this] { return dialog_.ShowModal(); }, steps);
    }

    // A copy of both options as they were when the callback ran; looking at settings_ afterwards
    // could not tell whether they were set before or after saving.
    struct Save {
        std::uint8_t prompt, run;
    };
    TSettings settings_;
    std::vector<Save> saves_;
    bool saveFails_ = false;
    TFormSettings dialog_{settings_, [this] {
                              saves_.push_back({settings_.PromptOnExit, settings_.RunOnStartup});
                              // Thrown after the call is noted, so a failed save is still counted.
                              if (saveFails_) throw EWriteError();
                          }};
    test::BoxCloser boxes_;
};

TEST_P(FormSettingsTest, OkAppliesAndSavesCancelChangesNothing) {
    const SettingsCase& c = GetParam();
    settings_.PromptOnExit = c.promptBefore;
    settings_.RunOnStartup = c.runBefore;
    const int result = Show([&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog_.CBPromptOnExit);
        EXPECT_EQ(dialog_.CBPromptOnExit->isChecked(), c.promptBefore);
        EXPECT_EQ(dialog_.CBRunOnStartup->isChecked(), c.runBefore);
        // A click toggles, so the expected state depends on the start: ClearBothOK begins with
        // both set and ends with both clear.
        if (c.tickPrompt) Tick(dialog_.CBPromptOnExit);
        if (c.tickRun) Tick(dialog_.CBRunOnStartup);
        switch (c.finish) {
            case Finish::ButtonOK:
                QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
                break;
            case Finish::EnterOnOK:
                // The key goes to a check box, not to OK itself, so this relies on OK being the
                // dialog's default button.
                QTest::keyClick(dialog_.CBRunOnStartup, Qt::Key_Return);
                break;
            case Finish::ButtonCancel:
                QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton);
                break;
            case Finish::Esc:
                QTest::keyClick(dialog_.CBRunOnStartup, Qt::Key_Escape);
                break;
            case Finish::CloseBox:
                dialog_.close();
                break;
        }
    });
    EXPECT_EQ(result, c.result);
    // The record holds bytes, and a ticked option must be stored as exactly 1, not just as
    // something other than zero.
    EXPECT_EQ(settings_.PromptOnExit, c.promptAfter ? 1 : 0);
    EXPECT_EQ(settings_.RunOnStartup, c.runAfter ? 1 : 0);
    if (c.result == kModalOK) {
        // Saved once, with the new options already in the record.
        ASSERT_EQ(saves_.size(), 1u);
        EXPECT_EQ(saves_[0].prompt, c.promptAfter ? 1 : 0);
        EXPECT_EQ(saves_[0].run, c.runAfter ? 1 : 0);
    } else {
        // A cancelled dialog must not save even when boxes were ticked before.
        EXPECT_TRUE(saves_.empty());
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// UnchangedEnter expects a save too: OK saves without regard to whether an option changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormSettingsTest,
    testing::Values(SettingsCase{"TickBothOK", false, false, true, true, Finish::ButtonOK, kModalOK,
                                 true, true},
                    SettingsCase{"ClearBothOK", true, true, true, true, Finish::ButtonOK, kModalOK,
                                 false, false},
                    SettingsCase{"UnchangedEnter", true, false, false, false, Finish::EnterOnOK,
                                 kModalOK, true, false},
                    SettingsCase{"TickBothCancel", false, false, true, true, Finish::ButtonCancel,
                                 kModalCancel, false, false},
                    SettingsCase{"TickBothEsc", false, false, true, true, Finish::Esc, kModalCancel,
                                 false, false},
                    SettingsCase{"TickRunCloseBox", true, false, false, true, Finish::CloseBox,
                                 kModalCancel, true, false}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

using FormSettingsSave = FormSettingsTest;

// The alias gives these tests a suite of their own. They run without a parameter, so GetParam()
// must not be used in them.
TEST_F(FormSettingsSave, AFailedSaveShowsItsErrorAndTheDialogStillClosesWithOK) {
    saveFails_ = true;
    settings_.PromptOnExit = 1;
    settings_.RunOnStartup = 0;
    const int result = Show([&] {
        Tick(dialog_.CBPromptOnExit);
        Tick(dialog_.CBRunOnStartup);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    // A failed save does not undo the choice: the dialog still ends with OK, and the record keeps
    // the new options, here 0 and 1 in place of 1 and 0.
    EXPECT_EQ(result, kModalOK);
    const test::SeenBox box = boxes_.TakeOnly();
    EXPECT_EQ(box.name, "ErrorBox");
    EXPECT_EQ(box.text, "Stream write error.");
    EXPECT_EQ(settings_.PromptOnExit, 0);
    EXPECT_EQ(settings_.RunOnStartup, 1);
    // The save is tried once and not repeated after the error.
    EXPECT_EQ(saves_.size(), 1u);
}

TEST_F(FormSettingsSave, EachShowingReadsTheRecordAgain) {
    settings_.RunOnStartup = 0;
    Show([&] { QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton); });
    // The record changes between two showings of one dialog object, so check boxes filled only at
    // construction or at the first showing would be out of date here.
    settings_.RunOnStartup = 1;
    settings_.PromptOnExit = 0;
    Show([&] {
        EXPECT_TRUE(dialog_.CBRunOnStartup->isChecked());
        EXPECT_FALSE(dialog_.CBPromptOnExit->isChecked());
        QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton);
    });
}

TEST_F(FormSettingsSave, RestoringTheMinimisedDialogKeepsWhatWasTicked) {
    settings_.PromptOnExit = 0;
    settings_.RunOnStartup = 0;
    const int result = Show([&] {
        Tick(dialog_.CBPromptOnExit);
        Tick(dialog_.CBRunOnStartup);
        // Restoring shows the window again, but it is not a new showing: reading the record at
        // this point would bring back its zeros and lose both ticks.
        test::MinimiseAndRestore(dialog_);
        EXPECT_TRUE(dialog_.CBPromptOnExit->isChecked());
        EXPECT_TRUE(dialog_.CBRunOnStartup->isChecked());
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    // The ticks must also reach the record, not merely remain visible after the restore.
    EXPECT_EQ(settings_.PromptOnExit, 1);
    EXPECT_EQ(settings_.RunOnStartup, 1);
}

}  // namespace
}  // namespace vel
