// A desktop without an idle time the program can read: only sleep is seen.
#include "ui/DesktopIdle.h"

namespace vel {

std::unique_ptr<IdleSource> MakeDesktopIdleSource() {
    return nullptr;
}

}  // namespace vel
