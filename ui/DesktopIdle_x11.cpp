// The X server's idle time through its screen-saver extension, on Qt's own
// connection; without X11, the session bus where there is one.
#include <QGuiApplication>
#ifdef VEL_SESSION_BUS_IDLE
#include <QDBusConnection>
#endif
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "ui/DesktopIdle.h"

namespace vel {

namespace {

class X11IdleSource final : public IdleSource {
public:
    explicit X11IdleSource(Display* display) : display_(display) {}

    std::optional<double> IdleSeconds() override {
        if (!checked_) {
            // Asked once, at the first time it matters, never at start.
            int event = 0, error = 0;
            present_ = XScreenSaverQueryExtension(display_, &event, &error) != 0;
            checked_ = true;
        }
        if (!present_) return std::nullopt;
        XScreenSaverInfo info{};
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info))
            return std::nullopt;
        return info.idle / 1000.0;
    }

private:
    Display* display_;
    bool checked_ = false;
    bool present_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> MakeDesktopIdleSource() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) return std::make_unique<X11IdleSource>(x11->display());
#ifdef VEL_SESSION_BUS_IDLE
    // No X11 (Wayland): the session bus, connected at the first query, not at start.
    return MakeSessionBusIdleSource([] { return QDBusConnection::sessionBus(); });
#else
    return nullptr;
#endif
}

}  // namespace vel
