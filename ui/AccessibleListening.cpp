/*
 * Routes accessibility events to one shared hearer if a test has set one, otherwise to
 * QAccessible.
 */
#include "ui/AccessibleListening.h"

#include <QAccessible>
#include <utility>

namespace vel {

namespace {
// Built on first use; while it holds an empty function, events take the normal route.
std::function<void(QAccessibleEvent&)>& Hearer() {
    static std::function<void(QAccessibleEvent&)> hearer;
    return hearer;
}
}  // namespace

bool AccessibilityListens() {
    return QAccessible::isActive() || Hearer();
}

void SendAccessibilityEvent(QAccessibleEvent& event) {
    if (const auto& hearer = Hearer()) {
        hearer(event);
        return;
    }
    QAccessible::updateAccessibility(&event);
}

void SetAccessibilityHearerForTests(std::function<void(QAccessibleEvent&)> hearer) {
    Hearer() = std::move(hearer);
}

}  // namespace vel
