#pragma once
// What the program sets up before its first window, so that making the windows
// waits on nothing it does not show.

namespace vel {

// The menu bar stays inside the window (as laid out), so its creation asks the
// session bus for no global menu service; the style's menu-bar arrows, shown only
// when the bar overflows, are read from their image files when first drawn.
// Call once, after the application object exists.
void PrepareStartupStyle();

}  // namespace vel
