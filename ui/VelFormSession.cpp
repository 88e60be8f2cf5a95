/*
 * Lets the user enter or change a session's begin and length through two masked fields. ShowForNew
 * and ShowForEdit fill the fields and run the dialog modally; OK turns the texts back into values
 * in session_, which the caller reads afterwards. shownLength_ links the two ends of an edit: it
 * lets OK recognise an untouched length whose text does not express its value.
 */
#include "ui/VelFormSession.h"

#include <QLabel>
#include <QPushButton>

#include "core/DurationText.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/MaskEdit.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

std::string LengthMaskFor(const std::string& lengthText) {
    std::size_t hourDigits = 0;
    for (char ch : lengthText.substr(0, lengthText.find('h'))) {
        if (ch >= '0' && ch <= '9') ++hourDigits;
    }
    // Up to two digits fit the standard mask. For "100h 00m 00s" three digits are counted, so two
    // '9's go before "0h" and the mask becomes "!990h 90m 90s;1;_", with three hour positions.
    if (hourDigits <= 2) return kLengthMask;
    return "!" + std::string(hourDigits - 1, '9') + "0h 90m 90s;1;_";
}

TFormSession::TFormSession(const Clock& clock, const FormatSettings& formats, QWidget* parent)
    : ModalForm(parent), clock_(clock), formats_(formats) {
    setObjectName(QStringLiteral("FormSession"));
    setWindowTitle(QStringLiteral("Session"));
    setFixedSize(321, 77);

    LabelBegin =
        Place(new QLabel(QStringLiteral("Session begin"), this), "LabelBegin", 4, 4, 153, 13);

    LabelLength =
        Place(new QLabel(QStringLiteral("Session length"), this), "LabelLength", 164, 4, 153, 13);

    EditBegin =
        Place(new MaskEdit(kBeginMask, formats_.TimeSeparator, this), "EditBegin", 4, 20, 153, 21);

    EditLength = Place(new MaskEdit(kLengthMask, formats_.TimeSeparator, this), "EditLength", 164,
                       20, 147, 21);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 240, 48, 75, 25);
    NameControls(*this);
    ButtonOK->setDefault(true);

    setTabOrder(ButtonOK, EditBegin);
    setTabOrder(EditBegin, EditLength);
    // OK comes first in the tab order, so the first showing starts there.
    SetFirstFocus(ButtonOK);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormSession::ButtonOKClick);
}

int TFormSession::ShowForNew() {
    EditBegin->SetText(DateTimeToStr(clock_.Now(), formats_));
    SetLengthText("00h 00m 00s");
    // An earlier ShowForEdit may have left its length here, and LengthToStore must not give that
    // to a new session.
    shownLength_.reset();
    return ShowModal();
}

int TFormSession::ShowForEdit(const TSession& session) {
    EditBegin->SetText(DateTimeToStr(session.SessionBegin, formats_));
    SetLengthText(DurationToStr(session.SessionLength));
    // The text is read back from the field because LengthToStore compares it with what the field
    // returns at OK.
    shownLength_ = ShownLength{session.SessionLength, EditLength->Text()};
    return ShowModal();
}

void TFormSession::SetLengthText(const std::string& text) {
    // The mask goes first so that the text finds enough hour positions. It is set every time,
    // since the previous showing may have needed another width.
    EditLength->SetEditMask(LengthMaskFor(text), formats_.TimeSeparator);
    EditLength->SetText(text);
}

// The field has no place for a sign, so a negative length (the clock set back
// while counting, a damaged file) shows as another one. Left as shown, such a
// length stays the session's own rather than becoming the one shown.
double TFormSession::LengthToStore() const {
    const std::string text = EditLength->Text();
    const double length = StrToDuration(text);
    // The lengths are compared as text, so a difference too small to show does not count; the
    // length read from the field is then returned.
    if (shownLength_ && text == shownLength_->text &&
        DurationToStr(length) != DurationToStr(shownLength_->length)) {
        return shownLength_->length;
    }
    return length;
}

void TFormSession::ButtonOKClick() {
    // session_ is filled before done, so it is complete once the dialog ends with kModalOK; a
    // conversion that throws never reaches done.
    session_.SessionBegin = StrToDateTime(EditBegin->Text(), formats_);
    session_.SessionLength = LengthToStore();
    done(kModalOK);
}

}  // namespace vel
