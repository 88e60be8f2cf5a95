// Every dialog and the confirmation box open with their frame centred on the screen,
// the first showing too, when the window manager tells the frame only as it shows them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "storage/Settings.h"
#include "tests/support/FakeClock.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalResult.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelSettings.h"

namespace vel {
namespace {

// How far the window's frame is from the screen's centre, the larger of the two axes.
int OffCentre(const QWidget& window) {
    // The whole screen, not the part left free by panels or task bars, is what the frame is
    // centred on.
    const QRect screen = window.screen()->geometry();
    const QRect frame = window.frameGeometry();
    // Twice the centres, so that odd sizes compare exactly.
    const QPoint twice = frame.topLeft() + frame.bottomRight() + QPoint(1, 1) - screen.topLeft() -
                         screen.bottomRight() - QPoint(1, 1);
    // Halving drops a half pixel, so a frame that cannot sit exactly in the middle still counts as
    // centred. On a screen 1920 wide, a frame 321 wide at x 800 gives 800 + 1120 - 1919 = 1, hence
    // 0; at x 790 it gives -19, hence 9.
    return std::max(std::abs(twice.x()), std::abs(twice.y())) / 2;
}

// Counts the moves a window makes once it is on the screen.
class MovesWhileShown : public QObject {
public:
    // The filter is on from construction, so the object must be made before the window is shown or
    // it misses the Show event that starts the counting.
    explicit MovesWhileShown(QWidget& window) { window.installEventFilter(this); }
    int Count() const { return moves_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) shown_ = true;
        if (event->type() == QEvent::Hide) shown_ = false;
        if (event->type() == QEvent::Move && shown_) ++moves_;
        // False passes each event on, so the window behaves as if nobody were watching.
        return false;
    }

private:
    bool shown_ = false;
    int moves_ = 0;
};

// The values index the name array in FormName, so a new form has to go in at the same position in
// both.
enum class Form { ProjectName, Session, Settings, About };

std::string FormName(Form form) {
    static const char* const names[] = {"ProjectName", "Session", "Settings", "About"};
    return names[static_cast<int>(form)];
}

class DialogPlacementTest : public testing::TestWithParam<Form> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() works here and
    // each test body starts with its dialog built but not yet shown.
    DialogPlacementTest() {
        switch (GetParam()) {
            case Form::ProjectName:
                dialog_ = std::make_unique<TFormProjectName>(
                    [](const std::string&) { return false; },
                    [](const std::string&) { return std::string(); });
                break;
            case Form::Session:
                dialog_ = std::make_unique<TFormSession>(clock_, DefaultFormatSettings());
                break;
            case Form::Settings:
                dialog_ = std::make_unique<TFormSettings>(settings_, [] {});
                break;
            case Form::About:
                dialog_ = std::make_unique<TFormAbout>();
                break;
        }
    }

    int Show(const std::function<void()>& steps) {
        return test::RunModal(
            *dialog_,
            [this] {
                // The session dialog has its own entry point; the others are taken to be ModalForm
                // by an unchecked cast.
                if (auto* session = dynamic_cast<TFormSession*>(dialog_.get())) {
                    return session->ShowForNew();
                }
                return static_cast<ModalForm*>(dialog_.get())->ShowModal();
            },
            steps);
    }

    test::FakeClock clock_;
    TSettings settings_;
    std::unique_ptr<QDialog> dialog_;
};

TEST_P(DialogPlacementTest, OpensCentredEveryTimeFromTheFirst) {
    // Shows the same object twice: the first showing has no earlier frame of this window to go by,
    // the second must come out centred again.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        Show([&] {
            // Without a window manager the frame equals the client area, and centring would pass
            // without the title bar and borders ever being counted, so that setup fails here.
            ASSERT_NE(dialog_->frameGeometry(), dialog_->geometry()) << "no frame to centre";
            EXPECT_LE(OffCentre(*dialog_), 0);
            dialog_->close();
        });
    }
}

TEST_P(DialogPlacementTest, WithAnotherWindowUpItNeedsNoSecondMove) {
    QWidget other;
    other.resize(200, 100);
    // A framed window that is already up gives the program a chance to learn the frame's size
    // before the dialog opens, and the next line makes sure that it has a frame.
    test::ShowActive(other);
    ASSERT_NE(other.frameGeometry(), other.geometry());

    MovesWhileShown moves(*dialog_);
    Show([&] {
        EXPECT_LE(OffCentre(*dialog_), 0);
        dialog_->close();
    });
    // A dialog that appeared off centre and was then corrected would pass the check inside the
    // loop, but it would count a move here.
    EXPECT_EQ(moves.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPlacementTest,
                         testing::Values(Form::ProjectName, Form::Session, Form::Settings,
                                         Form::About),
                         [](const testing::TestParamInfo<Form>& info) {
                             return FormName(info.param);
                         });

TEST(ConfirmBoxPlacement, OpensCentredEveryTime) {
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        bool seen = false;
        // Queued before ConfirmBox is called, because that call blocks in the box's own loop, and
        // this timer fires inside it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // After what the box's showing left queued.
            QTimer::singleShot(0, box, [&, box] {
                seen = true;
                EXPECT_NE(box->frameGeometry(), box->geometry()) << "no frame to centre";
                EXPECT_LE(OffCentre(*box), 0);
                box->reject();
            });
        });
        EXPECT_EQ(ConfirmBox("Are you sure you wish to close the counter?"), kModalNo);
        // Proves that the checks ran; a box that closed early with the same answer would otherwise
        // pass.
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace vel
