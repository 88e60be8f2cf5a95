/*
 * Ties a button to an action both ways.
 */
#include "ui/ActionButton.h"

#include <QAction>
#include <QPushButton>

namespace vel {

void FollowAction(QPushButton& button, QAction& action) {
    const auto follow = [&button, &action] {
        if (button.text() != action.text()) button.setText(action.text());
        button.setEnabled(action.isEnabled());
    };
    follow();
    // The button is the context object, so its destruction ends the connection before follow could
    // use a dangling reference.
    QObject::connect(&action, &QAction::changed, &button, follow);
    QObject::connect(&button, &QPushButton::clicked, &action, [&action] { action.trigger(); });
}

}  // namespace vel
