#include "ui/VelFormProjectName.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "platform/Errors.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

using test::RunModal;

class FormProjectNameTest : public testing::Test {
protected:
    int Show(const std::function<void()>& steps) {
        return RunModal(
            dialog_, [this] { return dialog_.ShowModal(); }, steps);
    }

    std::set<std::string> existing_;
    std::vector<std::string> asked_;
    bool lookupFails_ = false;
    TFormProjectName dialog_{[this](const std::string& name) {
        asked_.push_back(name);
        if (lookupFails_) throw EFOpenError("/projects");
        return existing_.count(name) > 0;
    }};
    test::BoxCloser boxes_;
};

class FormProjectNameAccepts : public FormProjectNameTest,
                               public testing::WithParamInterface<const char*> {};

TEST_P(FormProjectNameAccepts, TheNameAsTyped) {
    const QString name = QString::fromUtf8(GetParam());
    existing_ = {"Other", "spaced"};
    dialog_.SetName("");
    const int result = Show([&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditName);
        test::KeyClicks(dialog_.EditName, name);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), name.toStdString());
    EXPECT_EQ(asked_, std::vector<std::string>{name.toStdString()});
    EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, FormProjectNameAccepts,
                         testing::Values("Alpha", "  spaced  ", "", "Ünïcode ✓", "a/b"));

TEST_F(FormProjectNameTest, AnExistingNameIsWarnedOfAndTheDialogStays) {
    existing_ = {"Alpha"};
    dialog_.SetName("Alpha");  // renaming a project to its own name
    const int result = Show([&] {
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "WarningBox");
        EXPECT_EQ(box.title, "Warning");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.text, "Project 'Alpha' already exists.");
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_EQ(dialog_.ProjectName(), "");

        dialog_.EditName->selectAll();
        QTest::keyClicks(dialog_.EditName, "Beta");
        QTest::keyClick(dialog_.EditName, Qt::Key_Return);  // the default button
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), "Beta");
}

TEST_F(FormProjectNameTest, AFailingLookupShowsTheErrorBoxAndTheDialogStays) {
    lookupFails_ = true;
    dialog_.SetName("Alpha");
    const int result = Show([&] {
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "ErrorBox");
        EXPECT_EQ(box.text, "Cannot open file /projects.");
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(dialog_.ProjectName(), "");
}

TEST_F(FormProjectNameTest, EscDoesNothingAndTheCloseBoxCancels) {
    dialog_.SetName("First");
    ASSERT_EQ(Show([&] { QTest::keyClick(dialog_.EditName, Qt::Key_Return); }), kModalOK);

    // The next showing starts without the earlier result, and keeps the earlier name.
    dialog_.SetName("Second");
    const int result = Show([&] {
        QTest::keyClick(dialog_.EditName, Qt::Key_Escape);
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Escape);
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(dialog_.ProjectName(), "First");
    EXPECT_EQ(asked_, std::vector<std::string>{"First"});
}

}  // namespace
}  // namespace vel
