#pragma once
// The desktop's idle time, where the desktop tells it: on X11 the screen-saver
// extension; on GNOME without X11 (Wayland) its idle monitor on the session bus;
// on Windows the last input's time; elsewhere none, and only sleep is seen.

#include <functional>
#include <memory>

#include "core/AwayDetector.h"

class QDBusConnection;

namespace vel {

// Null when this desktop offers no idle time. Cheap: nothing is asked of the
// display or the bus until the first query.
std::unique_ptr<IdleSource> MakeDesktopIdleSource();

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) on the bus that bus() gives,
// asked without waiting: each query sends a new question and answers from the
// last reply, grown by the time since it came. Empty until the first reply, and
// for good once the bus says the service is not there.
std::unique_ptr<IdleSource> MakeSessionBusIdleSource(std::function<QDBusConnection()> bus);

}  // namespace vel
