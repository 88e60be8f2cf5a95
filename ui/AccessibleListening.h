#pragma once
// The way the program's own accessibility events go out: to assistive technology
// through QAccessible while it listens (QAccessible::isActive()). A platform
// without accessibility of its own (offscreen) never listens and drops every
// event, so a test there hears them instead.

#include <functional>

class QAccessibleEvent;

namespace vel {

// Whether an event would reach anyone; false costs the caller nothing more.
bool AccessibilityListens();

// Sends the event while someone listens; otherwise drops it.
void SendAccessibilityEvent(QAccessibleEvent& event);

// For tests: the events go to hearer, and someone listens, until it is reset.
void SetAccessibilityHearerForTests(std::function<void(QAccessibleEvent&)> hearer);

}  // namespace vel
