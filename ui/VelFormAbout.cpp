/*
 * Shows a small fixed-size window with a read-only text and an OK button. The constructor builds
 * the controls once but leaves the text empty; FormShow decodes it and puts it in, run by
 * showEvent for each showing the program itself starts. OK closes the dialog with kModalOK.
 */
#include "ui/VelFormAbout.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdint>
#include <vector>

#include "ui/AccessibleNames.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"
#include "ui/plain/AboutCipher.h"
#include "ui/plain/AboutText.h"

namespace vel {

TFormAbout::TFormAbout(QWidget* parent) : ModalForm(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(273, 141);

    MemoAbout = Place(new QTextEdit(this), "MemoAbout", 4, 8, 265, 101);
    MemoAbout->setReadOnly(true);
    MemoAbout->setAcceptRichText(false);
    MemoAbout->setLineWrapMode(QTextEdit::WidgetWidth);
    // With both bars off, the wrapped text has to fit the memo's 101 pixels of height to be seen
    // whole at once.
    MemoAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoAbout->setFrameStyle(QFrame::NoFrame);
    MemoAbout->setTabChangesFocus(true);
    MemoAbout->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = MemoAbout->palette();
    // The memo takes the button colour as its background, so it looks like part of the dialog
    // rather than a field to type in.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    MemoAbout->setPalette(palette);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 192, 112, 75, 25);
    NameControls(*this);
    ButtonOK->setDefault(true);

    setTabOrder(ButtonOK, MemoAbout);
    SetFirstFocus(ButtonOK);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormAbout::ButtonOKClick);
}

void TFormAbout::showEvent(QShowEvent* event) {
    // Only a showing the program starts: the one Qt sends when the window is
    // restored from minimised must not undo what the user has done meanwhile.
    if (!event->spontaneous()) Guarded([this] { FormShow(); }, this);
    ModalForm::showEvent(event);
}

void TFormAbout::FormShow() {
    // Both buffers get their full size first, because FillAboutCipher is handed bare pointers and
    // cannot grow them.
    std::vector<std::uint8_t> key(kAboutKeySize);
    std::vector<std::uint8_t> data(kAboutTextSize);
    FillAboutCipher(key.data(), data.data());
    MemoAbout->setPlainText(QString::fromLatin1(DecodeText(key, data)));

    // Alignment belongs to the text's blocks, so it is merged in after setPlainText has made them,
    // and again whenever a showing replaces the text.
    QTextCursor all(MemoAbout->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
}

void TFormAbout::ButtonOKClick() {
    done(kModalOK);
}

}  // namespace vel
