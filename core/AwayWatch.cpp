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

TAwayWatch::TAwayWatch(TSessionClock& clock, const Clock& time, IdleSource* idle)
    : clock_(clock), time_(time), detector_(idle) {}

void TAwayWatch::SetOptions(bool ask, int minutes) {
    detector_.SetThreshold(ask, minutes * 60.0);
}

bool TAwayWatch::Tick() {
    if (!clock_.Counting()) {
        if (detector_.Observing()) detector_.Stop();
        return false;
    }
    // A new counting stretch (begin, continue): nothing before it was away.
    if (!detector_.Observing() || clock_.SegmentSteadyStart() != stretch_) {
        stretch_ = clock_.SegmentSteadyStart();
        detector_.Start(Seconds(stretch_));
    }
    return detector_.Observe(Seconds(time_.Steady()));
}

AwayStretch TAwayWatch::FirstWaiting() const {
    if (!detector_.Waiting()) return {};
    const Absence& a = detector_.FirstWaiting();
    const double now = Seconds(time_.Steady());
    const TDateTime wall = time_.Now();
    return {wall - (now - a.Start) * kOneSecond, wall - (now - a.End) * kOneSecond,
            a.Length() * kOneSecond};
}

void TAwayWatch::Answer(AwayChoice choice) {
    if (!detector_.Waiting()) return;
    const Absence absence = detector_.FirstWaiting();
    detector_.Answered(choice == AwayChoice::DiscardAndPause);
    switch (choice) {
        case AwayChoice::Keep:
            // Saved all the same: the file holds the length the user has just seen.
            clock_.Discard(0);
            break;
        case AwayChoice::Discard:
            clock_.Discard(absence.Length() * kOneSecond);
            break;
        case AwayChoice::DiscardAndPause:
            clock_.HoldSince(FromSeconds(absence.Start));
            break;
    }
}

}  // namespace vel
