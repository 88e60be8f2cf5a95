#pragma once
// Listens, without ever blocking the window, for a second start's request to show
// the main window. A flood of requests makes at most one showing a quarter second:
// after each, the channel is not looked at until a quiet stretch has passed.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vel {

class ShowRequestChannel;

// The quiet stretch after a showing.
inline constexpr std::chrono::milliseconds kShowRequestQuiet{250};

// The one-shot timer of the quiet stretch; the watch's own is a QTimer, a test's
// one it ends by hand. It runs only from a showing to the stretch's end.
class QuietTimer {
public:
    virtual ~QuietTimer() = default;
    // Calls ended once, kShowRequestQuiet from now.
    virtual void Start(std::function<void()> ended) = 0;
    virtual bool Running() const = 0;
};

class ShowRequestWatch final : public QObject {
    Q_OBJECT
public:
    // dir as ShowRequestChannel takes it; without a channel it simply never asks.
    // timer: null for the watch's own.
    explicit ShowRequestWatch(QObject* parent, const std::string& dir = "",
                              std::unique_ptr<QuietTimer> timer = nullptr);
    ~ShowRequestWatch() override;

    bool Listening() const;

signals:
    void showRequested();

private:
    void Readable();
    void SetWatching(bool on);

    std::unique_ptr<ShowRequestChannel> channel_;
    std::unique_ptr<QuietTimer> timer_;
    QObject* notifier_ = nullptr;
};

}  // namespace vel
