#include "core/AwayWatch.h"

#include <chrono>
#include <cmath>

namespace vel {

namespace {

double Seconds(SteadyTime t) {
    return std::chrono::duration<double>(t).count();
}

SteadyTime FromSeconds(double seconds) {
    return SteadyTime(std::llround(seconds * 1e9));
}

}  // namespace

double AwayWatch::Asleep() const {
    return Seconds(time_.Steady() - time_.Awake());
}

AwayWatch::AwayWatch(SessionCounter& counter, const Clock& time, IdleSource* idle)
    : counter_(counter), time_(time), detector_(idle) {}

void AwayWatch::SetOptions(bool ask, int minutes) {
    detector_.SetThreshold(ask, minutes * 60.0);
}

bool AwayWatch::Tick() {
    if (!counter_.Counting()) {
        if (detector_.Observing()) detector_.Stop();
        return false;
    }
    // A new counting stretch (begin, continue): nothing before it was away. What
    // waits from another session went with that session's end.
    if (!detector_.Observing() || counter_.SegmentSteadyStart() != stretch_) {
        if (counter_.SessionSerial() != session_) detector_.Stop();
        session_ = counter_.SessionSerial();
        stretch_ = counter_.SegmentSteadyStart();
        detector_.Start(Seconds(stretch_), Asleep());
    }
    return detector_.Observe(Seconds(time_.Steady()), Asleep());
}

bool AwayWatch::InWatchedSession() const {
    return counter_.Running() && counter_.SessionSerial() == session_;
}

bool AwayWatch::Waiting() const {
    return detector_.Waiting() && InWatchedSession();
}

AwayStretch AwayWatch::FirstWaiting() const {
    if (!Waiting()) return {};
    const Absence& a = detector_.FirstWaiting();
    const double now = Seconds(time_.Steady());
    const TDateTime wall = time_.Now();
    return {wall - (now - a.Start) * kOneSecond, wall - (now - a.End) * kOneSecond,
            a.Length() * kOneSecond};
}

void AwayWatch::Answer(AwayChoice choice) {
    // The session the absence was seen in has ended (another may count by now): its
    // absences went with it, and the answer changes nothing.
    if (!InWatchedSession()) {
        detector_.Stop();
        return;
    }
    if (!detector_.Waiting()) return;
    const Absence absence = detector_.FirstWaiting();
    detector_.Answered(choice == AwayChoice::DiscardAndPause);
    // Held since the absence was seen: the hold is there already, the stretch goes.
    if (choice == AwayChoice::DiscardAndPause && !counter_.Counting()) {
        choice = AwayChoice::Discard;
    }
    switch (choice) {
        case AwayChoice::Keep:
            // Saved all the same: the file holds the length the user has just seen.
            counter_.Discard(0);
            break;
        case AwayChoice::Discard:
            counter_.Discard(absence.Length() * kOneSecond);
            break;
        case AwayChoice::DiscardAndPause:
            counter_.HoldSince(FromSeconds(absence.Start));
            break;
    }
}

}  // namespace vel
