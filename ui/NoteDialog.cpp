/*
 * Edits one session's note in a fixed-size modal form. Every change of the text recounts its
 * characters and enables OK only while they fit. OK cleans the text, checks the result, keeps it
 * in note_ and closes with kModalOK; Cancel closes without setting it, so callers read the note
 * only after kModalOK.
 */
#include "ui/NoteDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/NotesFile.h"
#include "ui/GuardedConnect.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

namespace {

// Characters as a note counts them: code points, not UTF-16 units.
std::size_t Characters(const QString& text) {
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units in the QString
    // but counts as 1 here.
    return static_cast<std::size_t>(text.toUcs4().size());
}

}  // namespace

NoteDialog::NoteDialog(QWidget* parent) : ModalForm(parent) {
    setObjectName(QStringLiteral("FormNote"));
    setWindowTitle(QStringLiteral("Note"));
    setFixedSize(321, 185);

    LabelNote = Place(new QLabel(QStringLiteral("What was this session for?"), this), "LabelNote",
                      4, 4, 313, 13);
    EditNote = Place(new QPlainTextEdit(this), "EditNote", 4, 20, 313, 128);
    EditNote->setTabChangesFocus(true);
    LabelNote->setBuddy(EditNote);
    LabelCount = Place(new QLabel(this), "LabelCount", 4, 160, 150, 13);
    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 162, 155, 75, 25);
    ButtonCancel =
        Place(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel", 242, 155, 75, 25);
    ButtonOK->setDefault(true);
    // An auto-default button becomes the default while it has the focus; with this off for both,
    // OK stays the default even when Cancel is focused.
    ButtonOK->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);

    setTabOrder(EditNote, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    SetFirstFocus(EditNote);
    SetCancelButton(ButtonCancel);
    ConnectGuarded(EditNote, &QPlainTextEdit::textChanged, this, &NoteDialog::TextChanged);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &NoteDialog::ButtonOKClick);
    ConnectGuarded(ButtonCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    // No text has been set yet, so no signal has filled the count label.
    TextChanged();
}

int NoteDialog::ShowForNote(const std::string& text) {
    EditNote->setPlainText(QString::fromStdString(text));
    EditNote->moveCursor(QTextCursor::End);
    // Drops the note of an earlier showing, so a cancelled one leaves Note() empty.
    note_.clear();
    return ShowModal();
}

void NoteDialog::TextChanged() {
    const std::size_t count = Characters(EditNote->toPlainText());
    const bool fits = count <= kMaxNoteCharacters;
    LabelCount->setText(QStringLiteral("%1 of %2 characters").arg(count).arg(kMaxNoteCharacters));
    // Too long a note is not cut behind the user's back: OK waits until it fits.
    LabelCount->setForegroundRole(fits ? QPalette::WindowText : QPalette::BrightText);
    LabelCount->setStyleSheet(fits ? QString() : QStringLiteral("color: #b00000"));
    ButtonOK->setEnabled(fits);
}

void NoteDialog::ButtonOKClick() {
    const std::string clean = CleanNoteText(EditNote->toPlainText().toStdString());
    // The check is on the cleaned text, the one that is stored; with a problem the dialog stays
    // open and note_ stays empty.
    if (!NoteTextProblem(clean).empty()) return;
    note_ = clean;
    done(kModalOK);
}

}  // namespace vel
