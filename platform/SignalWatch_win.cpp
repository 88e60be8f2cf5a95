#include "platform/SignalWatch.h"

namespace vel {

// Windows ends a program by messages (the end of the session, WM_CLOSE), which the
// window answers; there is no signal to watch.
SignalWatch::SignalWatch() = default;
SignalWatch::~SignalWatch() = default;

int SignalWatch::Take() {
    return 0;
}

}  // namespace vel
