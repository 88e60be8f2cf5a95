#pragma once
// What the program sets up before its first window, so that making the windows
// waits on nothing it does not show.

namespace vel {

// The menu bar stays inside the window (as laid out), so its creation asks the
// session bus for no global menu service; the style's menu-bar arrows, shown only
// when the bar overflows, are read from their image files when first drawn.
// Call once, after the application object exists.
void PrepareStartupStyle();

// Before the application object: on X11 the window's pixels go to the display
// over the connection, not through shared memory, whose completion events wake
// the program a second and third time for every repaint of a counting session.
// A value the user set is kept.
void PrepareDisplayConnection();

}  // namespace vel
