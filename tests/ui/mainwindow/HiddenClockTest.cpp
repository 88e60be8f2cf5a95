// The window's clock hidden and shown: hidden in the tray it wakes only for what is
// due; shown again it ticks at once, and the panel shows the length of the moment.
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/MainFormFixture.h"

namespace vel::test {
namespace {

class HiddenClockTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
    }
    QTimer* Timer() const { return form->findChild<QTimer*>("Timer"); }
    std::string Panel() const { return Find<QTextEdit>("RichEdit")->toPlainText().toStdString(); }
};

TEST_F(HiddenClockTest, HidingSlowsTheClockAndShowingCatchesTheViewUpAtOnce) {
    Click("ButtonBeginEnd");
    EXPECT_EQ(Timer()->interval(), 1000);
    clock.AdvanceSeconds(5);
    form->TimerTimer();

    form->hide();
    EXPECT_GT(Timer()->interval(), 50'000) << "the next autosave is nearly a minute away";
    EXPECT_TRUE(Timer()->isActive());

    clock.AdvanceSeconds(40);  // no tick in between: the panel still shows 5 s
    form->show();
    EXPECT_EQ(Timer()->interval(), 1000);
    EXPECT_NE(Panel().find("Current session length: 0h 0m 45s"), std::string::npos) << Panel();
}

TEST_F(HiddenClockTest, MinimisedIntoTheTrayCountsAsHidden) {
    Click("ButtonBeginEnd");
    form->showMinimized();
    ASSERT_SOON(!form->isVisible());
    EXPECT_GT(Timer()->interval(), 50'000);
}

}  // namespace
}  // namespace vel::test
