#pragma once
// What assistive technology reads of the status panel: a read-only text named
// "Status" whose text is the panel's four lines as shown. The panel is disabled
// only to keep the mouse and the keyboard out; it is read as enabled.
//
// Its changes are announced as one text update, after the edits of one refresh:
// at once when a line other than the last changed (a project opened, a session
// begun or ended), but while only the running length changes at most once a
// minute, not at every tick. Nothing is announced while QAccessible::isActive()
// is false, and then a change costs one check of that.

class QTextEdit;

namespace vel {

class Clock;

// Gives the panel its name, its interface and its announcements; the clock
// spaces the announcements and must outlive the panel.
void MakeStatusPanelAccessible(QTextEdit& panel, const Clock& clock);

inline constexpr int kStatusAnnouncementSeconds = 60;

}  // namespace vel
