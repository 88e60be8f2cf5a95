// GNOME's idle monitor on the session bus, asked without ever waiting for it, and
// told to signal the user's return (AddUserActiveWatch, WatchFired).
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
constexpr int kReplyTimeoutMs = 2000;

class SessionBusIdleSource final : public QObject, public IdleSource {
    Q_OBJECT

public:
    explicit SessionBusIdleSource(std::function<QDBusConnection()> bus) : bus_(std::move(bus)) {}

    bool WatchForReturn(std::function<void()> rang) override {
        if (gone_) return false;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return false;
        if (watchId_ != 0) Call(bus, QStringLiteral("RemoveWatch"), {watchId_});
        watchId_ = 0;
        ++watchRound_;
        rang_ = std::move(rang);
        if (!rang_) return true;
        if (!listening_) {
            listening_ = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("WatchFired"),
                                     this, SLOT(WatchFired(uint)));
            if (!listening_) return false;
        }
        const unsigned round = watchRound_;
        auto* watcher =
            new QDBusPendingCallWatcher(Call(bus, QStringLiteral("AddUserActiveWatch"), {}), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, round](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<uint> reply = *call;
                    call->deleteLater();
                    if (round != watchRound_) return;  // replaced or ended meanwhile
                    if (reply.isError()) {
                        // No watch: ring, so the idle time is asked, and found or not.
                        Ring();
                        return;
                    }
                    watchId_ = reply.value();
                });
        return true;
    }

private slots:
    void WatchFired(uint id) {
        if (id != 0 && id == watchId_) Ring();
    }

    std::optional<double> IdleSeconds() override {
        Ask();
        if (!last_) return std::nullopt;
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - lastAt_;
        return *last_ + since.count();
    }

private:
    QDBusPendingCall Call(QDBusConnection& bus, const QString& method, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                           QString::fromLatin1(kPath),
                                                           QString::fromLatin1(kInterface), method);
        call.setArguments(args);
        return bus.asyncCall(call, kReplyTimeoutMs);
    }

    // The watch fires once: it is gone on the service's side too.
    void Ring() {
        watchId_ = 0;
        ++watchRound_;
        std::function<void()> rang = std::move(rang_);
        rang_ = nullptr;
        if (rang) rang();
    }

    void Ask() {
        if (pending_ || gone_) return;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return;
        const QDBusMessage question = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kInterface), QStringLiteral("GetIdletime"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, kReplyTimeoutMs), this);
        pending_ = true;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<qulonglong> reply = *call;
                    call->deleteLater();
                    pending_ = false;
                    if (reply.isError()) {
                        last_.reset();
                        const QDBusError::ErrorType type = reply.error().type();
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
    bool listening_ = false;   // WatchFired is connected
    uint watchId_ = 0;         // the service's id of the watch; 0 until it answers
    unsigned watchRound_ = 0;  // which watch an answer belongs to
    std::function<void()> rang_;
};

}  // namespace

std::unique_ptr<IdleSource> MakeSessionBusIdleSource(std::function<QDBusConnection()> bus) {
    return std::make_unique<SessionBusIdleSource>(std::move(bus));
}

}  // namespace vel

#include "DesktopIdle_dbus.moc"
