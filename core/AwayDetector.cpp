#include "core/AwayDetector.h"

#include <algorithm>

namespace vel {

namespace {

// More sleep than this between two ticks is a sleep of the computer; less is the
// clocks' own drift.
constexpr double kJumpSeconds = 5;
// The last input worked out at two ticks differs by the time between reading the
// steady clock and asking the idle time; anything closer than this is the same input.
constexpr double kSameInputSeconds = 0.5;

}  // namespace

AwayDetector::~AwayDetector() {
    StopWatching();
}

void AwayDetector::WatchForReturn() {
    rang_ = false;
    if (!idle_ || !canRing_) return;
    watching_ = idle_->WatchForReturn([this] {
        rang_ = true;
        if (onReturn_) onReturn_();
    });
    // A source that cannot ring is not asked again at each tick.
    canRing_ = watching_;
}

void AwayDetector::StopWatching() {
    if (watching_) idle_->WatchForReturn({});
    watching_ = false;
    rang_ = false;
}

void AwayDetector::SetThreshold(bool enabled, double seconds) {
    enabled_ = enabled;
    threshold_ = std::max(0.0, seconds);
    openSince_.reset();
    StopWatching();
    // Asked again at the next tick, against the new threshold.
    nextQuery_ = lastTick_;
}

void AwayDetector::Start(double now, double asleep) {
    observing_ = true;
    since_ = lastTick_ = wake_ = now;
    lastAsleep_ = asleep;
    openSince_.reset();
    StopWatching();
    // The command that started counting was input: nobody is away before since_ + threshold.
    nextQuery_ = now + threshold_;
}

void AwayDetector::Stop() {
    observing_ = false;
    openSince_.reset();
    StopWatching();
    waiting_.clear();
}

bool AwayDetector::Close(double end) {
    const Absence absence{*openSince_, end};
    openSince_.reset();
    StopWatching();
    nextQuery_ = end + threshold_;
    if (absence.Length() <= threshold_) return false;
    waiting_.push_back(absence);
    return true;
}

bool AwayDetector::Observe(double now, double asleep) {
    if (!observing_) return false;
    const double previous = lastTick_;
    const double slept = asleep - lastAsleep_;
    lastTick_ = now;
    lastAsleep_ = asleep;
    if (!enabled_) return false;
    const bool jumped = slept > kJumpSeconds;

    // The source rings at the return: an open absence needs no question until then.
    if (openSince_ && watching_ && !rang_ && !jumped) return false;
    std::optional<double> idle;
    if (idle_ && (jumped || openSince_ || now >= nextQuery_)) {
        ++idleQueries_;
        idle = idle_->IdleSeconds();
    }

    if (!idle) {
        if (jumped) {
            // Only the sleep is known: its length is exact, however late this tick.
            openSince_ = std::min(openSince_.value_or(now - slept), now - slept);
            return Close(now);
        }
        // The idle time went away during an absence: the user may well be back.
        if (openSince_ && idle_) return Close(now);
        return false;
    }

    if (jumped) {
        // From the last tick before it: the idle time may reach back further still.
        if (!openSince_) openSince_ = previous;
        wake_ = now;
    }
    const double input = now - std::max(0.0, *idle);

    if (openSince_) {
        // An input after the absence began, and after the computer woke: a key
        // pressed to wake it may be reported from before the wake.
        if (input > *openSince_ + kSameInputSeconds && input > wake_) return Close(input);
        // The idle time reaches back further than the jump: the user left earlier.
        if (input < *openSince_) openSince_ = std::max(input, since_);
        // Still away (or the input was the one that woke the computer): ring at the next.
        WatchForReturn();
        return false;
    }

    // Nobody is taken as away before the counting began.
    const double quietSince = std::max(input, since_);
    if (now - quietSince >= threshold_) {
        openSince_ = quietSince;
        WatchForReturn();
    } else {
        nextQuery_ = quietSince + threshold_;
    }
    return false;
}

void AwayDetector::Answered(bool dropLater) {
    if (waiting_.empty()) return;
    waiting_.pop_front();
    if (dropLater) waiting_.clear();
}

}  // namespace vel
