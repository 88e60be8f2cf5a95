#pragma once
// A push button that stands for a command's QAction: it shows the action's caption
// and enabled state as they change, and a click triggers the action.

class QAction;
class QPushButton;

namespace vel {

// Takes the action's caption and state now and from then on. The connections live
// as long as the button.
void FollowAction(QPushButton& button, QAction& action);

}  // namespace vel
