/*
 * Words the question about an absence and shows it in a small fixed-size box. Ask() fills the box,
 * brings it forward and returns without waiting; the choice comes later through answered(), from a
 * button or from reject(). The same box serves one question after another.
 */
#include "ui/AwayBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/DurationText.h"
#include "platform/FormatSettings.h"
#include "ui/WindowStyle.h"

namespace vel {

std::string AwayText(const AwayStretch& stretch, const FormatSettings& formats) {
    return "You were away from " + TimeToStr(stretch.From, formats) + " to " +
           TimeToStr(stretch.To, formats) + " (" + DurationToStr(stretch.Length) + ").";
}

AwayBox::AwayBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    ApplyFormStyle(this);
    setObjectName(QStringLiteral("AwayBox"));
    setWindowTitle(QStringLiteral("Veltrum"));
    setFixedSize(321, 77);
    // Modal to the main window only: the tray icon still answers while it waits.
    setWindowModality(Qt::WindowModal);

    LabelAway = Place(new QLabel(this), "LabelAway", 8, 8, 305, 30);
    LabelAway->setTextFormat(Qt::PlainText);
    LabelAway->setWordWrap(true);
    ButtonKeep = Place(new QPushButton(QStringLiteral("Keep"), this), "ButtonKeep", 8, 44, 75, 25);
    ButtonDiscard =
        Place(new QPushButton(QStringLiteral("Discard"), this), "ButtonDiscard", 88, 44, 75, 25);
    ButtonDiscardAndPause = Place(new QPushButton(QStringLiteral("Discard and pause"), this),
                                  "ButtonDiscardAndPause", 168, 44, 145, 25);
    ButtonKeep->setDefault(true);

    // Hides before emitting, because a handler may call Ask() at once for the next absence; hiding
    // afterwards would take that new question off the screen.
    const auto answer = [this](AwayChoice choice) {
        hide();
        emit answered(choice);
    };
    // The answer's own handler guards itself; these only pass it on.
    connect(ButtonKeep, &QPushButton::clicked, this, [answer] { answer(AwayChoice::Keep); });
    connect(ButtonDiscard, &QPushButton::clicked, this, [answer] { answer(AwayChoice::Discard); });
    connect(ButtonDiscardAndPause, &QPushButton::clicked, this,
            [answer] { answer(AwayChoice::DiscardAndPause); });
}

void AwayBox::Ask(const std::string& text) {
    LabelAway->setText(QString::fromStdString(text));
    // Read with the box's title when it opens, as a message box's text is.
    setAccessibleDescription(LabelAway->text());
    // A box already on screen stays where the user moved it and only changes its text.
    if (!isVisible()) {
        CentreOnScreen(this);
        show();
    }
    raise();
    activateWindow();
    // The last answer may have left the focus on a button that discards, where Space would press
    // it.
    ButtonKeep->setFocus();
    QApplication::alert(this);
}

// QDialog::reject() is not called, so rejected() and finished() are not emitted here; answered()
// alone reports the choice.
void AwayBox::reject() {
    hide();
    emit answered(AwayChoice::Keep);
}

}  // namespace vel
