#pragma once
// The session dialog: one session's begin and length, for a new session or an
// existing one.

#include <optional>
#include <string>

#include "core/Session.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "ui/ModalForm.h"

class QLabel;
class QPushButton;

namespace vel {

class MaskEdit;

inline constexpr const char* kBeginMask = "!0000-90-90 90:00:00;1;_";
inline constexpr const char* kLengthMask = "!90h 90m 90s;1;_";

// The length field's mask: two hour positions, or as many as lengthText's hours
// need, so that a length of 100 hours or more is shown, and stored again, whole.
std::string LengthMaskFor(const std::string& lengthText);

class TFormSession : public ModalForm {
    Q_OBJECT
public:
    // clock and formats must outlive the dialog; formats are copied.
    TFormSession(const Clock& clock, const FormatSettings& formats, QWidget* parent = nullptr);

    int ShowForNew();                                     // begin now, length 0
    int ShowForEdit(const TSession& session);             // session is left as it is
    const TSession& Session() const { return session_; }  // read it only after OK

    QLabel* LabelBegin;
    QLabel* LabelLength;
    MaskEdit* EditBegin;
    MaskEdit* EditLength;
    QPushButton* ButtonOK;

private:
    using ModalForm::ShowModal;  // through ShowForNew and ShowForEdit only
    void SetLengthText(const std::string& text);
    double LengthToStore() const;
    void ButtonOKClick();

    // The length ShowForEdit was given and the text the field showed for it.
    struct ShownLength {
        double length;
        std::string text;
    };

    const Clock& clock_;
    FormatSettings formats_;
    TSession session_{};
    std::optional<ShownLength> shownLength_;
};

}  // namespace vel
