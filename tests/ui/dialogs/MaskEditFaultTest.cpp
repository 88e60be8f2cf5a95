// A masked edit whose handler fails shows the error box and leaves its text as it
// was; nothing escapes into Qt's event machinery.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "tests/ui/dialogs/DialogTestSupport.h"
#include "tests/ui/dialogs/FailingAllocation.h"
#include "ui/ErrorBox.h"
#include "ui/MaskEdit.h"
#include "ui/VelFormSession.h"

namespace vel {
namespace {

// Larger than anything Qt allocates by operator new on these paths: only the copy
// of the pasted text is that large.
constexpr int kPastedSize = 200000;

enum class Way { PasteKey, PasteMenuItem };

struct FaultCase {
    const char* name;
    Way way;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class MaskEditFaultTest : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        host_.resize(320, 100);
        edit_ = new MaskEdit(kLengthMask, ':', &host_);
        edit_->setGeometry(4, 4, 150, 21);
        edit_->SetText("12h 30m 45s");
        test::ShowActive(host_);
        edit_->setFocus(Qt::OtherFocusReason);
        QApplication::clipboard()->setText(QString(kPastedSize, QLatin1Char('7')));
    }
    void TearDown() override { test::DisarmAllocationFailure(); }

    // Paste chosen from the edit's own menu, with the failure armed once it is up.
    void PasteFromMenu() {
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (!action->text().startsWith(QStringLiteral("&Paste"))) continue;
                test::FailNextAllocationOfAtLeast(kPastedSize);
                action->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                edit_->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit_, &event);
    }

    QDialog host_;
    MaskEdit* edit_ = nullptr;
    test::BoxCloser boxes_;
};

TEST_P(MaskEditFaultTest, ShowsTheErrorAndKeepsTheText) {
    const FaultCase& c = GetParam();
    edit_->selectAll();
    switch (c.way) {
        case Way::PasteKey:
            test::FailNextAllocationOfAtLeast(kPastedSize);
            QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::PasteMenuItem:
            PasteFromMenu();
            break;
    }
    ASSERT_FALSE(test::AllocationFailurePending()) << "the paste never allocated";
    const test::SeenBox box = boxes_.TakeOnly();
    EXPECT_EQ(box.name, "ErrorBox");
    EXPECT_EQ(box.text.toStdString(), "Out of memory.");
    EXPECT_EQ(edit_->text(), "12h 30m 45s");
    EXPECT_FALSE(edit_->Modified());

    // The field works on.
    QApplication::clipboard()->setText(QStringLiteral("1h 2m 3s"));
    edit_->selectAll();
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit_->text(), "_1h _2m _3s");
}

INSTANTIATE_TEST_SUITE_P(Ways, MaskEditFaultTest,
                         testing::Values(FaultCase{"PasteKey", Way::PasteKey},
                                         FaultCase{"PasteMenuItem", Way::PasteMenuItem}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vel
