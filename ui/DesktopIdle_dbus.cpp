// GNOME's idle monitor on the session bus, asked without ever waiting for it.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <chrono>

#include "ui/DesktopIdle.h"

namespace vel {

namespace {

const char* const kService = "org.gnome.Mutter.IdleMonitor";
const char* const kPath = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const kInterface = "org.gnome.Mutter.IdleMonitor";
// Bounds how long an unanswered question can hold back the next one through pending_.
constexpr int kReplyTimeoutMs = 2000;

// QObject is a base so that the watcher can have a parent and the connection a receiver that ends
// with this source.
class SessionBusIdleSource final : public QObject, public IdleSource {
public:
    explicit SessionBusIdleSource(std::function<QDBusConnection()> bus) : bus_(std::move(bus)) {}

    // The first query finds no reply yet and returns nothing. Later, a reply of 42000 ms that came
    // 1.5 s ago gives 43.5, which assumes no input since; the next reply corrects it.
    std::optional<double> IdleSeconds() override {
        Ask();
        if (!last_) return std::nullopt;
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - lastAt_;
        return *last_ + since.count();
    }

private:
    void Ask() {
        // One question is out at a time, so a slow service cannot pile them up. An unconnected bus
        // sets neither flag, and the next query tries again.
        if (pending_ || gone_) return;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return;
        const QDBusMessage question =
            QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                           QString::fromLatin1(kInterface),
                                           QStringLiteral("GetIdletime"));
        // As a child of this source the watcher is destroyed with it, so a late reply cannot reach
        // members that are gone.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, kReplyTimeoutMs), this);
        pending_ = true;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<qulonglong> reply = *call;
                    call->deleteLater();
                    pending_ = false;
                    if (reply.isError()) {
                        // After an error the old reading is dropped; otherwise it would keep
                        // growing with nothing to confirm it.
                        last_.reset();
                        const QDBusError::ErrorType type = reply.error().type();
                        // Only errors that say the service or its method is not there stop the
                        // asking for good; after a timeout the next query asks again.
                        gone_ = type == QDBusError::ServiceUnknown ||
                                type == QDBusError::UnknownObject ||
                                type == QDBusError::UnknownMethod ||
                                type == QDBusError::UnknownInterface;
                        return;
                    }
                    last_ = reply.value() / 1000.0;
                    lastAt_ = std::chrono::steady_clock::now();
                });
    }

    std::function<QDBusConnection()> bus_;
    std::optional<double> last_;
    std::chrono::steady_clock::time_point lastAt_;
    bool pending_ = false;
    bool gone_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> MakeSessionBusIdleSource(std::function<QDBusConnection()> bus) {
    return std::make_unique<SessionBusIdleSource>(std::move(bus));
}

}  // namespace vel
