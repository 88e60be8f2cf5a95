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
// The alarm at the threshold rings only when the idle counter rises through it: one
// set closer to it than this could be set after the counter passed it and never ring.
constexpr double kIdleWatchMarginSeconds = 1;

}  // namespace

AwayDetector::~AwayDetector() {
    StopWatching();
    StopWatchingIdle();
}

void AwayDetector::WatchForReturn() {
    StopWatchingIdle();
    rang_ = false;
    if (!idle_ || !canRing_) return;
    watching_ = idle_->WatchForReturn([this] {
        rang_ = true;
        if (onRing_) onRing_();
    });
    // A source that cannot ring is not asked again at each tick.
    canRing_ = watching_;
}

void AwayDetector::StopWatching() {
    if (watching_) idle_->WatchForReturn({});
    watching_ = false;
    rang_ = false;
}

void AwayDetector::WatchForIdle(double idle) {
    if (!idle_ || !canRingIdle_) return;
    if (idle > threshold_ - kIdleWatchMarginSeconds) {
        // Too close to tell: the look at nextQuery_ does it.
        StopWatchingIdle();
        return;
    }
    idleRang_ = false;
    idleWatching_ = idle_->WatchForIdle(threshold_, [this] {
        idleRang_ = true;
        if (onRing_) onRing_();
    });
    canRingIdle_ = idleWatching_;
}

void AwayDetector::StopWatchingIdle() {
    if (idleWatching_) idle_->WatchForIdle(0, {});
    idleWatching_ = false;
    idleRang_ = false;
}

void AwayDetector::SetThreshold(bool enabled, double seconds) {
    enabled_ = enabled;
    threshold_ = std::max(0.0, seconds);
    openSince_.reset();
    StopWatching();
    StopWatchingIdle();
    // Asked again at the next tick, against the new threshold.
    nextQuery_ = lastTick_;
}

void AwayDetector::Start(double now, double asleep) {
    observing_ = true;
    since_ = lastTick_ = wake_ = now;
    lastAsleep_ = asleep;
    openSince_.reset();
    StopWatching();
    StopWatchingIdle();
    // The command that started counting was input: nobody is away before since_ + threshold.
    nextQuery_ = now + threshold_;
    // But the command may not have come from the keyboard or the mouse: only a look
    // tells how far the idle counter is from the threshold, and so whether its alarm
    // can be set.
    lookFirst_ = idle_ && canRingIdle_;
}

void AwayDetector::Stop() {
    observing_ = false;
    lookFirst_ = false;
    openSince_.reset();
    StopWatching();
    StopWatchingIdle();
    waiting_.clear();
}

bool AwayDetector::Close(double end) {
    const Absence absence{*openSince_, end};
    openSince_.reset();
    StopWatching();
    StopWatchingIdle();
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
    // Nor need a quiet stretch, while the source rings at the threshold.
    const bool due = now >= nextQuery_ && !(idleWatching_ && !idleRang_);
    std::optional<double> idle;
    if (idle_ && (jumped || openSince_ || due || idleRang_ || lookFirst_)) {
        ++idleQueries_;
        lookFirst_ = false;
        idle = idle_->IdleSeconds();
    }
    // The alarm rings once: rung, it is gone, and set anew below if it can be.
    if (idleRang_) idleWatching_ = idleRang_ = false;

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
        if (input > *openSince_ + kSameInputSeconds && input > wake_) {
            const bool ended = Close(input);
            WatchForIdle(*idle);
            return ended;
        }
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
        // It may ring early (the last input came before the counting began): the look
        // then finds nobody away yet, and the next is at nextQuery_.
        WatchForIdle(*idle);
    }
    return false;
}

void AwayDetector::Answered(bool dropLater) {
    if (waiting_.empty()) return;
    waiting_.pop_front();
    if (dropLater) waiting_.clear();
}

}  // namespace vel
