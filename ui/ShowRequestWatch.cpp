/*
 * Turns activity on the request channel's native handle into showRequested. A notifier for that
 * handle calls Readable, which takes the waiting requests, switches the notifier off, starts the
 * quiet timer and then emits; the timer's end switches the notifier on again. The notifier is made
 * only if the channel listens, and SetWatching is reached only through it, so its cast never meets
 * a null notifier_.
 */
#include "ui/ShowRequestWatch.h"

#include <QTimer>
#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "platform/ShowRequest.h"

namespace vel {

namespace {

class QtQuietTimer final : public QuietTimer {
public:
    QtQuietTimer() {
        timer_.setSingleShot(true);
        timer_.setInterval(kShowRequestQuiet);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (ended_) ended_();
        });
    }
    // A Start during a running stretch replaces the callback and begins the 250 milliseconds
    // again.
    void Start(std::function<void()> ended) override {
        ended_ = std::move(ended);
        timer_.start();
    }
    bool Running() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> ended_;
};

}  // namespace

ShowRequestWatch::ShowRequestWatch(QObject* parent, const std::string& dir,
                                   std::unique_ptr<QuietTimer> timer)
    : QObject(parent),
      channel_(std::make_unique<ShowRequestChannel>(dir)),
      timer_(timer ? std::move(timer) : std::make_unique<QtQuietTimer>()) {
    if (!channel_->Listening()) return;
#ifdef _WIN32
    auto* notifier =
        new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(channel_->NativeHandle()), this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { Readable(); });
#else
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(channel_->NativeHandle()),
                                         QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { Readable(); });
#endif
    notifier_ = notifier;
}

// Defaulted here because unique_ptr can delete a ShowRequestChannel only where that type is
// complete.
ShowRequestWatch::~ShowRequestWatch() = default;

bool ShowRequestWatch::Listening() const {
    return channel_->Listening();
}

void ShowRequestWatch::SetWatching(bool on) {
#ifdef _WIN32
    static_cast<QWinEventNotifier*>(notifier_)->setEnabled(on);
#else
    static_cast<QSocketNotifier*>(notifier_)->setEnabled(on);
#endif
}

void ShowRequestWatch::Readable() {
    if (!channel_->TakeRequests()) return;
    // Until the stretch ends, requests wait in the channel (a full one refuses more,
    // and a sender never waits); the first look after it shows at most once.
    SetWatching(false);
    timer_->Start([this] { SetWatching(true); });
    // Last, so that a slot running an event loop of its own finds the notifier off and the stretch
    // begun.
    emit showRequested();
}

}  // namespace vel
