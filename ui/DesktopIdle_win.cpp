// Windows tells the time of the session's last input itself.
#include <windows.h>

#include "ui/DesktopIdle.h"

namespace vel {

namespace {

class WindowsIdleSource final : public IdleSource {
public:
    std::optional<double> IdleSeconds() override {
        LASTINPUTINFO info{};
        info.cbSize = sizeof info;
        if (!GetLastInputInfo(&info)) return std::nullopt;
        // Both are 32-bit millisecond counts: the difference survives their wrap.
        return static_cast<DWORD>(GetTickCount() - info.dwTime) / 1000.0;
    }
};

}  // namespace

std::unique_ptr<IdleSource> MakeDesktopIdleSource() {
    return std::make_unique<WindowsIdleSource>();
}

}  // namespace vel
