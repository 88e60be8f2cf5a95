#pragma once
// The box that asks, in front, what to do about time away: "Keep", "Discard",
// "Discard and pause". It waits without blocking: the clock goes on meanwhile.

#include <QDialog>
#include <string>

#include "core/AwayWatch.h"

class QLabel;
class QPushButton;

namespace vel {

struct FormatSettings;

// "You were away from 12:03 to 12:47 (0h 44m 0s)." in the user's time format.
std::string AwayText(const AwayStretch& stretch, const FormatSettings& formats);

class AwayBox final : public QDialog {
    Q_OBJECT
public:
    explicit AwayBox(QWidget* parent);

    // Shows text and brings the box to the front; an answer comes as answered().
    void Ask(const std::string& text);

    QLabel* LabelAway;
    QPushButton* ButtonKeep;
    QPushButton* ButtonDiscard;
    QPushButton* ButtonDiscardAndPause;

    // The close box and Esc keep the time: nothing is lost by not answering.
    void reject() override;

signals:
    void answered(vel::AwayChoice choice);
};

}  // namespace vel
