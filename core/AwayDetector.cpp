#include "core/AwayDetector.h"

#include <algorithm>

namespace vel {

namespace {

// A tick later than this after the one before means the process did not run in
// between: the computer slept, or the program was stopped.
constexpr double kJumpSeconds = 5;
// The last input worked out at two ticks differs by the time between reading the
// steady clock and asking the idle time; anything closer than this is the same input.
constexpr double kSameInputSeconds = 0.5;

}  // namespace

void AwayDetector::SetThreshold(bool enabled, double seconds) {
    enabled_ = enabled;
    threshold_ = std::max(0.0, seconds);
    openSince_.reset();
    // Asked again at the next tick, against the new threshold.
    nextQuery_ = lastTick_;
}

void AwayDetector::Start(double now) {
    observing_ = true;
    since_ = lastTick_ = wake_ = now;
    openSince_.reset();
    // The command that started counting was input: nobody is away before since_ + threshold.
    nextQuery_ = now + threshold_;
}

void AwayDetector::Stop() {
    observing_ = false;
    openSince_.reset();
    waiting_.clear();
}

bool AwayDetector::Close(double end) {
    const Absence absence{*openSince_, end};
    openSince_.reset();
    nextQuery_ = end + threshold_;
    if (absence.Length() <= threshold_) return false;
    waiting_.push_back(absence);
    return true;
}

bool AwayDetector::Observe(double now) {
    if (!observing_) return false;
    const double previous = lastTick_;
    lastTick_ = now;
    if (!enabled_) return false;
    const bool jumped = now - previous > kJumpSeconds;

    std::optional<double> idle;
    if (idle_ && (jumped || openSince_ || now >= nextQuery_)) {
        ++idleQueries_;
        idle = idle_->IdleSeconds();
    }

    if (!idle) {
        if (jumped) {
            // Only the jump is known: away from the last tick before it until now.
            openSince_ = std::min(openSince_.value_or(previous), previous);
            return Close(now);
        }
        // The idle time went away during an absence: the user may well be back.
        if (openSince_ && idle_) return Close(now);
        return false;
    }

    if (jumped) {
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
        return false;
    }

    // Nobody is taken as away before the counting began.
    const double quietSince = std::max(input, since_);
    if (now - quietSince >= threshold_) {
        openSince_ = quietSince;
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
