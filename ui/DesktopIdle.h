#pragma once
// The desktop's idle time, where the desktop tells it: on X11 the screen-saver
// extension; elsewhere none, and only sleep is seen.

#include <memory>

#include "core/AwayDetector.h"

namespace vel {

// Null when this desktop offers no idle time. Cheap: nothing is asked of the
// display until the first query.
std::unique_ptr<IdleSource> MakeDesktopIdleSource();

}  // namespace vel
