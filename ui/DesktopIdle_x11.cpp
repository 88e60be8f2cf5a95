// The X server's idle time through its screen-saver extension, on Qt's own
// connection, and alarms on the SYNC extension's IDLETIME counter: the return (the
// counter falls) and the threshold (it rises through the threshold's value);
// without X11, the session bus where there is one.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#ifdef VEL_SESSION_BUS_IDLE
#include <QDBusConnection>
#endif
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "ui/DesktopIdle.h"

namespace vel {

namespace {

// The alarm rings when the idle counter falls below this from at or above it: the
// first input after a second or more without any.
constexpr int kReturnBelowMs = 1000;

class X11IdleSource final : public IdleSource, public QAbstractNativeEventFilter {
public:
    explicit X11IdleSource(Display* display) : display_(display) {}
    ~X11IdleSource() override {
        Drop(return_);
        Drop(idle_);
        if (filtering_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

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

    bool WatchForReturn(std::function<void()> rang) override {
        return Watch(return_, XSyncNegativeTransition, kReturnBelowMs, std::move(rang));
    }

    bool WatchForIdle(double seconds, std::function<void()> rang) override {
        const double ms = seconds * 1000;
        // The alarm's value is a 32-bit count of milliseconds.
        if (rang && (ms < 1 || ms > INT32_MAX)) return false;
        const int value = rang ? static_cast<int>(ms) : 0;
        return Watch(idle_, XSyncPositiveTransition, value, std::move(rang));
    }

    // Qt reads the connection's events; the alarms' arrive here before Qt looks at them.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if ((return_.Id == None && idle_.Id == None) || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != syncEventBase_ + XSyncAlarmNotify) return false;
        // The alarm's id follows the type, detail and sequence number on the wire.
        std::uint32_t id = 0;
        std::memcpy(&id, reinterpret_cast<const char*>(event) + 4, sizeof id);
        Alarm* alarm = id == return_.Id ? &return_ : id == idle_.Id ? &idle_ : nullptr;
        if (!alarm) return false;
        // The state follows the two values and the time: an alarm being destroyed says so too.
        if (static_cast<std::uint8_t>(reinterpret_cast<const char*>(event)[28]) ==
            XSyncAlarmDestroyed)
            return true;
        Drop(*alarm);
        XFlush(display_);
        std::function<void()> rang = std::move(alarm->Rang);
        alarm->Rang = nullptr;
        if (rang) rang();
        return true;
    }

private:
    // The IDLETIME system counter, looked up once at the first watch.
    bool FindIdleCounter() {
        if (syncChecked_) return idleCounter_ != None;
        syncChecked_ = true;
        int error = 0, major = 0, minor = 0;
        if (!QCoreApplication::instance() ||
            !XSyncQueryExtension(display_, &syncEventBase_, &error) ||
            !XSyncInitialize(display_, &major, &minor)) {
            return false;
        }
        int count = 0;
        XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
        for (int i = 0; counters && i < count; ++i) {
            if (std::strcmp(counters[i].name, "IDLETIME") == 0) idleCounter_ = counters[i].counter;
        }
        if (counters) XSyncFreeSystemCounterList(counters);
        return idleCounter_ != None;
    }

    struct Alarm {
        XSyncAlarm Id = None;
        std::function<void()> Rang;
    };

    // Replaces the alarm with one that rings when the idle counter crosses ms in the
    // test's direction; an empty rang only ends it.
    bool Watch(Alarm& alarm, XSyncTestType test, int ms, std::function<void()> rang) {
        if (!FindIdleCounter()) return false;
        Drop(alarm);
        alarm.Rang = std::move(rang);
        if (!alarm.Rang) {
            XFlush(display_);
            return true;
        }
        XSyncAlarmAttributes attributes{};
        attributes.trigger.counter = idleCounter_;
        attributes.trigger.value_type = XSyncAbsolute;
        attributes.trigger.test_type = test;
        XSyncIntToValue(&attributes.trigger.wait_value, ms);
        XSyncIntToValue(&attributes.delta, 0);
        attributes.events = True;
        alarm.Id = XSyncCreateAlarm(display_,
                                    XSyncCACounter | XSyncCAValueType | XSyncCATestType |
                                        XSyncCAValue | XSyncCADelta | XSyncCAEvents,
                                    &attributes);
        // Sent now: nothing else may go out on this connection for a while.
        XFlush(display_);
        if (alarm.Id == None) {
            alarm.Rang = nullptr;
            return false;
        }
        if (!filtering_) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filtering_ = true;
        }
        return true;
    }

    void Drop(Alarm& alarm) {
        if (alarm.Id == None) return;
        XSyncDestroyAlarm(display_, alarm.Id);
        alarm.Id = None;
    }

    Display* display_;
    bool checked_ = false;
    bool present_ = false;
    bool syncChecked_ = false;
    int syncEventBase_ = 0;
    XSyncCounter idleCounter_ = None;
    Alarm return_;  // at the first input
    Alarm idle_;    // at the threshold's idle time
    bool filtering_ = false;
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
