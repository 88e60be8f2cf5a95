/*
 * Ties a ShowRequestChannel to Qt's event loop: a notifier on the channel's native handle calls
 * Readable(), which takes what is waiting and emits showRequested().
 */
#include "ui/ShowRequestWatch.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "platform/ShowRequest.h"

namespace vel {

ShowRequestWatch::ShowRequestWatch(QObject* parent, const std::string& dir)
    : QObject(parent), channel_(std::make_unique<ShowRequestChannel>(dir)) {
    // No notifier is made then, so the signal never comes.
    if (!channel_->Listening()) return;
#ifdef _WIN32
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(channel_->NativeHandle()), this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { Readable(); });
#else
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(channel_->NativeHandle()),
                                         QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { Readable(); });
#endif
}

// Defined here because unique_ptr needs the complete ShowRequestChannel to delete it.
ShowRequestWatch::~ShowRequestWatch() = default;

bool ShowRequestWatch::Listening() const {
    return channel_->Listening();
}

void ShowRequestWatch::Readable() {
    if (channel_->TakeRequests()) emit showRequested();
}

}  // namespace vel
