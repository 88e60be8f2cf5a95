#include "ui/AwayPresence.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "ui/AwayBox.h"
#include "ui/GuardedConnect.h"
#include "ui/ResumeWatch.h"
#include "ui/VelMainForm.h"

namespace vel {

AwayPresence::AwayPresence(TMainForm& window, const Clock& clock, FileSystem& files,
                           const std::string& appDir, FormatSettings formats,
                           std::unique_ptr<IdleSource> idle)
    : QObject(&window),
      window_(window),
      clock_(clock),
      store_(files, appDir),
      options_(store_.ReadOptions()),
      formats_(std::move(formats)),
      idle_(std::move(idle)),
      watch_(window.Counter(), clock, idle_.get()),
      box_(new AwayBox(&window)) {
    watch_.SetOptions(options_.AskWhenAway, options_.AwayMinutes);
    // After the window's own handler: the clock has ticked when this looks.
    ConnectGuarded(window.Timer(), &QTimer::timeout, &window, [this] { Tick(); });
    // The idle source rang (the return, or the idle time at the threshold): look at
    // once, from the event loop, so the box comes up without waiting for the next
    // tick, and a hidden clock need not wake to look whether an absence began.
    watch_.SetRingHandler([this] { QTimer::singleShot(0, this, [this] { Tick(); }); });
    // Woken from a sleep: look now, not at the hidden clock's next tick.
    resume_ = MakeResumeWatch([this] { QTimer::singleShot(0, this, [this] { Tick(); }); });
    ConnectGuarded(box_.data(), &AwayBox::answered, &window,
                   [this](AwayChoice choice) { Answer(choice); });
}

AwayPresence::~AwayPresence() = default;

AwayBox& AwayPresence::Box() {
    return *box_;
}

void AwayPresence::SaveOptions() {
    watch_.SetOptions(options_.AskWhenAway, options_.AwayMinutes);
    store_.WriteOptions(options_);
}

void AwayPresence::Tick() {
    const bool ended = watch_.Tick();
    // Connected once a session counts: a start that never counts asks no bus.
    if (watch_.Detector().Observing()) resume_->Listen();
    // The hidden window's clock looks when an absence could begin (unless an alarm
    // rings then), and every 10 seconds at an absence whose end no alarm will tell,
    // even with nothing else due.
    const AwayDetector& detector = watch_.Detector();
    std::optional<std::chrono::milliseconds> within;
    if (detector.OpenSince() && !detector.WatchingForReturn())
        within = std::chrono::milliseconds(10'000);
    const double now = std::chrono::duration<double>(clock_.Steady()).count();
    // A look already due was made at this tick; one still due after it means the idle
    // time could not be told (a bus service gone): the autosave's wake will ask again.
    if (const std::optional<double> look = detector.NextLook(); look && *look > now) {
        const auto ms = std::chrono::milliseconds(std::llround((*look - now) * 1000) + 1);
        within = within ? std::min(*within, ms) : ms;
    }
    window_.Control().SetWakeWithin(within);
    if (!box_) return;
    if (ended && !box_->isVisible()) ShowFirstWaiting();
    // Counting stopped while the box waited: nothing is left to ask about.
    if (!watch_.Waiting() && box_->isVisible()) box_->hide();
}

void AwayPresence::ShowFirstWaiting() {
    if (!watch_.Waiting() || !box_) return;
    box_->Ask(AwayText(watch_.FirstWaiting(), formats_));
}

void AwayPresence::Answer(AwayChoice choice) {
    try {
        watch_.Answer(choice);
    } catch (...) {
        // The answer holds in memory; the box for the next absence still comes.
        window_.ShowClockState();
        QTimer::singleShot(0, this, [this] { ShowFirstWaiting(); });
        throw;
    }
    window_.ShowClockState();
    ShowFirstWaiting();
}

}  // namespace vel
