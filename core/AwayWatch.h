#pragma once
// Watches a counting session for time away and carries out the user's answer
// about it: keep it, take it off the length, or take it off and hold the session
// from where the absence began.

#include <functional>

#include "core/AwayDetector.h"
#include "core/SessionCounter.h"
#include "platform/DateTime.h"

namespace vel {

enum class AwayChoice { Keep, Discard, DiscardAndPause };

// An absence as the user is told of it: wall-clock moments and the length in days.
struct AwayStretch {
    TDateTime From = 0;
    TDateTime To = 0;
    double Length = 0;
};

class AwayWatch {
public:
    // idle may be null: only sleep is seen then.
    AwayWatch(SessionCounter& counter, const Clock& time, IdleSource* idle);

    // Ask about absences of more than minutes, or (ask false) about none.
    void SetOptions(bool ask, int minutes);

    // At each tick of the session counter. True when an absence ended now and waits
    // for an answer. While the clock does not count, nothing is watched and nothing waits.
    bool Tick();

    // Only while the session the absences were seen in still runs (counting or held).
    bool Waiting() const;
    // The first absence that waits, dated on today's wall clock.
    AwayStretch FirstWaiting() const;

    // The answer about the first waiting absence. It is taken off the waiting ones
    // before the session changes, so a failed save (thrown) does not ask again. Once
    // that session has ended it changes nothing; while it is held, "discard and
    // pause" takes the stretch off as "discard" does.
    void Answer(AwayChoice choice);

    const AwayDetector& Detector() const { return detector_; }
    // Called when the idle source rang (the return, the idle time at the threshold):
    // tick now, not at the next tick.
    void SetRingHandler(std::function<void()> handler) {
        detector_.SetRingHandler(std::move(handler));
    }

private:
    bool InWatchedSession() const;

    SessionCounter& counter_;
    const Clock& time_;
    AwayDetector detector_;
    SteadyTime stretch_{0};
    unsigned session_ = 0;  // the counter's SessionSerial the absences belong to
    double Asleep() const;  // the machine's time suspended so far, in seconds
};

}  // namespace vel
