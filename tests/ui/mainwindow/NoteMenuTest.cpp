// The note of a session: the grid's context menu (mouse and keyboard), the note
// dialog, the row's tooltip, and the tray's item for the running session.

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <bit>

#include "core/NotesFile.h"
#include "core/ProjectFile.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/NoteDialog.h"
#include "ui/SessionGridView.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

const std::vector<TSession> kThree = {
    {46000.5 - 3, 1.0 / 24}, {46000.5 - 2, 2.0 / 24}, {46000.5 - 1, 3.0 / 24}};

class NoteMenuTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Work", kThree);
        WriteSettings(QuietSettings("Work"));
        CreateShown();
        Click("ButtonMoreLess");  // the grid in sight
    }

    QAbstractItemView* Grid() const { return Find<SessionGridView>("GridSessions"); }
    QMenu* GridMenu() const { return form->findChild<QMenu*>(QStringLiteral("SessionGridMenu")); }

    // The next note dialog gets text typed over its own and OK (or Cancel); the
    // answer waits until Open() is about to open it, so no event handled before
    // (a click that selects a row) takes it early.
    void AnswerNoteDialog(const QString& text, bool ok = true) { next_ = {text, ok}; }
    void Open(QAction* action) {
        Answer(next_.first, next_.second, 200);
        action->trigger();
    }
    // Answers the note dialog once it is the modal window; systems differ in how
    // many turns of the event loop that takes.
    void Answer(const QString& text, bool ok, int turnsLeft) {
        QTimer::singleShot(0, [this, text, ok, turnsLeft] {
            auto* dialog = qobject_cast<NoteDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                if (turnsLeft > 0) return Answer(text, ok, turnsLeft - 1);
                ADD_FAILURE() << "no note dialog";
                return;
            }
            shownWith.push_back(dialog->EditNote->toPlainText().toStdString());
            dialog->EditNote->selectAll();
            // Typed line by line: a line break is the Return key.
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0) QTest::keyClick(dialog->EditNote, Qt::Key_Return);
                QTest::keyClicks(dialog->EditNote, lines[i]);
            }
            if (text.isEmpty()) QTest::keyClick(dialog->EditNote, Qt::Key_Delete);
            QTest::mouseClick(ok ? dialog->ButtonOK : dialog->ButtonCancel, Qt::LeftButton);
        });
    }
    std::pair<QString, bool> next_;

    // The context menu as the event of that reason opens it; its "Note…" chosen.
    void NoteFromGridMenu(QContextMenuEvent::Reason reason, int row) {
        if (reason == QContextMenuEvent::Mouse) {
            const QRect cell = Grid()->visualRect(Grid()->model()->index(row, 1));
            QContextMenuEvent event(reason, cell.center(),
                                    Grid()->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(Grid()->viewport(), &event);
        } else {
            SelectGridRow(row);
            EXPECT_EQ(SelectedGridRow(), row);
            QContextMenuEvent event(reason, QPoint(1, 1), Grid()->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(Grid(), &event);
        }
        ASSERT_NE(GridMenu(), nullptr);
        ASSERT_TRUE(GridMenu()->isVisible());
        const QList<QAction*> actions = GridMenu()->actions();
        ASSERT_EQ(actions.size(), 1);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Note\u2026"));
        GridMenu()->hide();
        Open(actions[0]);
    }

    std::string Tooltip(int row) const {
        return Grid()->model()->index(row, 0).data(Qt::ToolTipRole).toString().toStdString();
    }

    std::vector<std::string> shownWith;
};

// One dialog a test: each starts from a window of its own.
TEST_F(NoteMenuTest, ARightClickNotesTheSessionOfItsRowAndSavesItAtOnce) {
    AnswerNoteDialog(QStringLiteral("fixed the login form"));
    NoteFromGridMenu(QContextMenuEvent::Mouse, 2);
    ASSERT_EQ(shownWith, (std::vector<std::string>{""}));
    EXPECT_EQ(form->List().Note(2), "fixed the login form");
    EXPECT_EQ(form->List().Note(1), "");
    // The right click selected its row.
    EXPECT_EQ(SelectedGridRow(), 2);
    EXPECT_NE(Tooltip(2).find("fixed the login form"), std::string::npos) << Tooltip(2);
    EXPECT_EQ(Tooltip(1), "");
    // Saved at once, beside a project file that is the same bytes as before.
    const std::vector<NoteRecord> saved = DecodeNotes(dir.Read("Work.velnotes"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Text, "fixed the login form");
    EXPECT_EQ(dir.Read("Work.velp"), EncodeSessions(kThree));
}

TEST_F(NoteMenuTest, TheMenuKeyNotesTheSelectedRowAndTheTooltipShowsItAsTyped) {
    AnswerNoteDialog(QStringLiteral("<b>not bold</b> & more"));
    NoteFromGridMenu(QContextMenuEvent::Keyboard, 0);
    ASSERT_EQ(shownWith, (std::vector<std::string>{""}));
    EXPECT_EQ(form->List().Note(0), "<b>not bold</b> & more");
    EXPECT_NE(Tooltip(0).find("&lt;b&gt;not bold&lt;/b&gt; &amp; more"), std::string::npos)
        << Tooltip(0);
}

class NotedMenuTest : public NoteMenuTest {
protected:
    void SetUp() override {
        dir.Write("Work.velnotes",
                  EncodeNotes({{std::bit_cast<std::uint64_t>(kThree[2].SessionBegin), 0, "kept"}}));
        NoteMenuTest::SetUp();
    }
};

TEST_F(NotedMenuTest, TheDialogOpensOverTheNoteAndCancelKeepsIt) {
    AnswerNoteDialog(QStringLiteral("changed my mind"), false);
    NoteFromGridMenu(QContextMenuEvent::Keyboard, 2);
    EXPECT_EQ(shownWith, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(form->List().Note(2), "kept");
}

TEST_F(NotedMenuTest, AnEmptyNoteRemovesItFromTheFile) {
    AnswerNoteDialog(QString());
    NoteFromGridMenu(QContextMenuEvent::Keyboard, 2);
    EXPECT_EQ(form->List().Note(2), "");
    EXPECT_TRUE(DecodeNotes(dir.Read("Work.velnotes")).empty());
}

TEST_F(NoteMenuTest, TheNoteDialogTakesAThousandCharactersAndNoMore) {
    NoteDialog dialog(form.get());
    dialog.EditNote->setPlainText(QString(1000, QChar(0x6771)));  // a 3-byte character
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    EXPECT_EQ(dialog.LabelCount->text(), QStringLiteral("1000 of 1000 characters"));
    dialog.EditNote->setPlainText(QString(1001, QChar('x')));
    EXPECT_FALSE(dialog.ButtonOK->isEnabled());
    // Characters, not UTF-16 units: 600 emoji are 600.
    QString emoji;
    for (int i = 0; i < 600; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    dialog.EditNote->setPlainText(emoji);
    EXPECT_TRUE(dialog.ButtonOK->isEnabled());
    EXPECT_EQ(dialog.LabelCount->text(), QStringLiteral("600 of 1000 characters"));
}

TEST_F(NoteMenuTest, TheTrayOffersTheRunningSessionsNoteOnlyWhileOneRuns) {
    TrayPresence& tray = form->Tray();
    tray.RefreshMenu();
    EXPECT_FALSE(tray.ActionNote->isVisible());

    tray.ActionBeginEnd->trigger();
    tray.RefreshMenu();
    ASSERT_TRUE(tray.ActionNote->isVisible());
    EXPECT_TRUE(tray.ActionNote->isEnabled());
    EXPECT_EQ(tray.ActionNote->text(), QStringLiteral("Note for this session\u2026"));

    AnswerNoteDialog(QStringLiteral("counting\nwith two lines"));
    Open(tray.ActionNote);
    ASSERT_EQ(shownWith.size(), 1u);
    const int running = form->Counter().CurrentIndex();
    EXPECT_EQ(running, 3);
    EXPECT_EQ(form->List().Note(running), "counting\nwith two lines");

    clock.AdvanceSeconds(90);
    tray.ActionPauseContinue->trigger();  // held: still offered
    tray.RefreshMenu();
    EXPECT_TRUE(tray.ActionNote->isVisible());
    tray.ActionBeginEnd->trigger();  // ended: the list is read again from the files
    EXPECT_EQ(form->List().Note(3), "counting\nwith two lines");
    tray.RefreshMenu();
    EXPECT_FALSE(tray.ActionNote->isVisible());
}

}  // namespace
}  // namespace vel::test
