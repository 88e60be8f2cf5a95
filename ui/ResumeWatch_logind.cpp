// logind tells of a sleep on the system bus: PrepareForSleep(true) before it,
// PrepareForSleep(false) after the wake.
#include <QDBusConnection>

#include "ui/ResumeWatch.h"

namespace vel {

namespace {

class LogindResumeWatch final : public ResumeWatch {
    Q_OBJECT

public:
    LogindResumeWatch(std::function<QDBusConnection()> bus, std::function<void()> resumed)
        : bus_(std::move(bus)), resumed_(std::move(resumed)) {}

    void Listen() override {
        if (tried_) return;
        // Set before the bus is looked at, so a failed first try is final: later calls return at
        // once.
        tried_ = true;
        QDBusConnection bus = bus_();
        if (!bus.isConnected()) return;
        // The string form of SLOT finds the slot by name in the meta-object, so Q_OBJECT and the
        // .moc include at the end are needed. The local bus is a handle on a shared connection, so
        // the subscription does not end with it.
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
    }

private slots:
    void PrepareForSleep(bool going) {
        // true comes before the sleep and is passed over; calling an empty resumed_ would throw.
        if (!going && resumed_) resumed_();
    }

private:
    std::function<QDBusConnection()> bus_;
    std::function<void()> resumed_;
    bool tried_ = false;
};

}  // namespace

std::unique_ptr<ResumeWatch> MakeLogindResumeWatch(std::function<QDBusConnection()> bus,
                                                   std::function<void()> resumed) {
    return std::make_unique<LogindResumeWatch>(std::move(bus), std::move(resumed));
}

std::unique_ptr<ResumeWatch> MakeResumeWatch(std::function<void()> resumed) {
    // The system bus is reached inside the lambda, so not before the first Listen.
    return MakeLogindResumeWatch([] { return QDBusConnection::systemBus(); }, std::move(resumed));
}

}  // namespace vel

#include "ResumeWatch_logind.moc"
