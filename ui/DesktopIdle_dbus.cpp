// GNOME's idle monitor on the session bus, asked without ever waiting for it, and
// told to signal the user's return (AddUserActiveWatch) and the threshold's idle
// time (AddIdleWatch), both through WatchFired.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <vector>

#include "ui/DesktopIdle.h"

namespace vel {

namespace {

const char* const kService = "org.gnome.Mutter.IdleMonitor";
const char* const kPath = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const kInterface = "org.gnome.Mutter.IdleMonitor";
// Bounds how long an unanswered question can hold back the next one through pending_.
constexpr int kReplyTimeoutMs = 2000;

class SessionBusIdleSource final : public QObject, public IdleSource {
    Q_OBJECT

public:
    explicit SessionBusIdleSource(std::function<QDBusConnection()> bus) : bus_(std::move(bus)) {}

    bool WatchForReturn(std::function<void()> rang) override {
        return Watch(return_, QStringLiteral("AddUserActiveWatch"), {}, std::move(rang));
    }

    bool WatchForIdle(double seconds, std::function<void()> rang) override {
        const auto ms = static_cast<qulonglong>(std::max(0.0, seconds) * 1000);
        return Watch(idle_, QStringLiteral("AddIdleWatch"), {QVariant::fromValue(ms)},
                     std::move(rang));
    }

private slots:
    void WatchFired(uint id) {
        if (id == 0) return;
        if (id == return_.Id) Fired(return_);
        if (id == idle_.Id) Fired(idle_);
    }

    // The first query finds no reply yet and returns nothing. Later, a reply of 42000 ms that came
    // 1.5 s ago gives 43.5, which assumes no input since; the next reply corrects it.
    std::optional<double> IdleSeconds() override {
        Ask();
        if (!last_) return std::nullopt;
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - lastAt_;
        return *last_ + since.count();
    }

private:
    // The service, or the method, is not there (as against a slow or failed reply).
    static bool NotThere(QDBusError::ErrorType type) {
        return type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject ||
               type == QDBusError::UnknownMethod || type == QDBusError::UnknownInterface;
    }

    QDBusPendingCall Call(QDBusConnection& bus, const QString& method, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                           QString::fromLatin1(kPath),
                                                           QString::fromLatin1(kInterface), method);
        call.setArguments(args);
        return bus.asyncCall(call, kReplyTimeoutMs);
    }

    // A watch of the monitor's and what it rings.
    struct WatchState {
        uint Id = 0;           // the service's id; 0 until it answers
        unsigned Round = 0;    // which watch an answer belongs to
        bool Refused = false;  // the monitor has no such watch: looks instead
        std::function<void()> Rang;
    };

    // Replaces the watch with one that add (a method of the monitor's, with args)
    // makes; an empty rang only ends it.
    bool Watch(WatchState& watch, const QString& add, const QVariantList& args,
               std::function<void()> rang) {
        if (gone_ || (watch.Refused && rang)) return false;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return false;
        Remove(bus, watch);
        watch.Rang = std::move(rang);
        if (!watch.Rang) return true;
        if (!listening_) {
            listening_ = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("WatchFired"),
                                     this, SLOT(WatchFired(uint)));
            if (!listening_) return false;
        }
        const unsigned round = watch.Round;
        auto* watcher = new QDBusPendingCallWatcher(Call(bus, add, args), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, &watch, round](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<uint> reply = *call;
                    call->deleteLater();
                    if (round != watch.Round) {
                        // Replaced or ended meanwhile: the monitor's watch is not wanted.
                        if (!reply.isError()) {
                            QDBusConnection bus = bus_();
                            Call(bus, QStringLiteral("RemoveWatch"), {reply.value()});
                        }
                        return;
                    }
                    if (reply.isError()) {
                        // No watch: ring, so the idle time is asked, and found or not;
                        // a monitor without such watches is not asked for them again,
                        // and the caller looks instead.
                        watch.Refused = NotThere(reply.error().type());
                        Ring(watch);
                        return;
                    }
                    watch.Id = reply.value();
                });
        return true;
    }

    void Remove(QDBusConnection& bus, WatchState& watch) {
        if (watch.Id != 0) Call(bus, QStringLiteral("RemoveWatch"), {watch.Id});
        watch.Id = 0;
        ++watch.Round;
        watch.Rang = nullptr;
    }

    // The monitor's watch fired: rung once the idle time it tells is asked afresh, so
    // the look it brings does not answer from the reply of a look long before.
    void Fired(WatchState& watch) {
        QDBusConnection bus = bus_();
        // An idle watch fires each time the idle time passes it: once is enough.
        if (&watch == &idle_ && bus.isConnected())
            Call(bus, QStringLiteral("RemoveWatch"), {watch.Id});
        watch.Id = 0;
        ++watch.Round;
        std::function<void()> rang = std::move(watch.Rang);
        watch.Rang = nullptr;
        if (!rang) return;
        afterReply_.push_back(std::move(rang));
        stale_ = true;
        Ask();
    }

    void Ring(WatchState& watch) {
        watch.Id = 0;
        ++watch.Round;
        std::function<void()> rang = std::move(watch.Rang);
        watch.Rang = nullptr;
        if (rang) rang();
    }

    // What waited for the reply to the question now answered, or failed.
    void RingAfterReply() {
        std::vector<std::function<void()>> rings;
        rings.swap(afterReply_);
        for (std::function<void()>& rang : rings) rang();
    }

    void Ask() {
        if (gone_) return RingAfterReply();
        // A question sent before the watch fired may be answered from before the input.
        if (pending_ && !stale_) return;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return RingAfterReply();
        stale_ = false;
        const QDBusMessage question = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kInterface), QStringLiteral("GetIdletime"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, kReplyTimeoutMs), this);
        pending_ = true;
        const unsigned asked = ++asked_;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, asked](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<qulonglong> reply = *call;
                    call->deleteLater();
                    if (asked != asked_) return;  // a later question is on its way
                    pending_ = false;
                    if (reply.isError()) {
                        last_.reset();
                        gone_ = NotThere(reply.error().type());
                        RingAfterReply();
                        return;
                    }
                    last_ = reply.value() / 1000.0;
                    lastAt_ = std::chrono::steady_clock::now();
                    RingAfterReply();
                });
    }

    std::function<QDBusConnection()> bus_;
    std::optional<double> last_;
    std::chrono::steady_clock::time_point lastAt_;
    bool pending_ = false;
    bool stale_ = false;  // the question on its way was sent before a watch fired
    unsigned asked_ = 0;  // which question a reply answers
    bool gone_ = false;
    bool listening_ = false;                         // WatchFired is connected
    WatchState return_;                              // the user's return (AddUserActiveWatch)
    WatchState idle_;                                // the threshold's idle time (AddIdleWatch)
    std::vector<std::function<void()>> afterReply_;  // rings waiting for a fresh idle time
};

}  // namespace

std::unique_ptr<IdleSource> MakeSessionBusIdleSource(std::function<QDBusConnection()> bus) {
    return std::make_unique<SessionBusIdleSource>(std::move(bus));
}

}  // namespace vel

#include "DesktopIdle_dbus.moc"
