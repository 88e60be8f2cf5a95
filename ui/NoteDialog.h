#pragma once
// The note of one session: a multi-line field, a count of its characters against
// the most a note holds, OK and Cancel.

#include <string>

#include "ui/ModalForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vel {

class NoteDialog : public ModalForm {
    Q_OBJECT
public:
    explicit NoteDialog(QWidget* parent = nullptr);

    // Shows the dialog over text; kModalOK with the note in Note().
    int ShowForNote(const std::string& text);
    // The text as a note (CleanNoteText): set by OK.
    const std::string& Note() const { return note_; }

    QLabel* LabelNote;
    QPlainTextEdit* EditNote;
    QLabel* LabelCount;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    void TextChanged();
    void ButtonOKClick();

    std::string note_;
};

}  // namespace vel
