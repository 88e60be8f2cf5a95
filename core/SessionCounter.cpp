#include "core/SessionCounter.h"

#include <algorithm>

#include "platform/Errors.h"

namespace vel {

SessionCounter::SessionCounter(SessionList& list, const Clock& clock, TickTimer& timer)
    : list_(list), clock_(clock), timer_(timer) {}

void SessionCounter::ShowCommandDone() {
    if (!view_) return;
    view_->UpdateInfo();
    view_->UpdateButtons();
}

void SessionCounter::Begin() {
    // Both readings of the same instant: the wall clock dates the session, the steady
    // clock measures it.
    const SteadyTime steady = clock_.Steady();
    ++sessionSerial_;
    const int index = list_.InsertSession(TSession{clock_.Now(), 0});
    try {
        list_.SaveProject();
    } catch (...) {
        // Nothing counts, so nothing is listed: a session left behind would be
        // written, with length 0, by the next save of the project.
        list_.DeleteSession(index);
        throw;
    }
    currentIndex_ = index;
    segmentStart_ = list_.Sessions()[static_cast<std::size_t>(index)].SessionBegin;
    segmentSteadyStart_ = steady;
    lengthBeforeSegment_ = 0;
    paused_ = false;
    running_ = true;
    timer_.SetTicking(true);
    ShowCommandDone();
}

void SessionCounter::End() {
    list_.SaveProject();
    list_.LoadProject(list_.CurrentProject());
    running_ = false;
    timer_.SetTicking(false);
    ShowCommandDone();
}

void SessionCounter::Pause() {
    Tick();
    const double length = list_.Sessions()[static_cast<std::size_t>(currentIndex_)].SessionLength;
    list_.SaveProject();
    // Only now: after a failed save the clock counts on from the same segment start,
    // and taking the length over early would count the stretch twice.
    lengthBeforeSegment_ = length;
    paused_ = true;
    timer_.SetTicking(false);
    ShowCommandDone();
}

void SessionCounter::Continue() {
    segmentStart_ = clock_.Now();
    segmentSteadyStart_ = clock_.Steady();
    paused_ = false;
    timer_.SetTicking(true);
    ShowCommandDone();
}

void SessionCounter::Discard(double span) {
    if (!running_ || currentIndex_ < 0 || currentIndex_ >= list_.SessionCount()) return;
    const double counted =
        Counting() ? SteadyToDays(clock_.Steady() - segmentSteadyStart_) + lengthBeforeSegment_
                   : lengthBeforeSegment_;
    // Never more than the session has counted: its length stays at or above zero.
    const double taken = std::clamp(span, 0.0, std::max(0.0, counted));
    lengthBeforeSegment_ -= taken;
    list_.SetSessionLength(currentIndex_, counted - taken);
    list_.SaveProject();
    ShowCommandDone();
}

void SessionCounter::HoldSince(SteadyTime from) {
    if (!Counting() || currentIndex_ < 0 || currentIndex_ >= list_.SessionCount()) return;
    const SteadyTime upTo = std::clamp(from, segmentSteadyStart_, clock_.Steady());
    const double length = SteadyToDays(upTo - segmentSteadyStart_) + lengthBeforeSegment_;
    lengthBeforeSegment_ = length;
    paused_ = true;
    timer_.SetTicking(false);
    list_.SetSessionLength(currentIndex_, length);
    list_.SaveProject();
    ShowCommandDone();
}

double SessionCounter::LengthNow() const {
    if (!running_) return 0;
    if (paused_) return lengthBeforeSegment_;
    return SteadyToDays(clock_.Steady() - segmentSteadyStart_) + lengthBeforeSegment_;
}

void SessionCounter::Tick() {
    if (!Counting() || currentIndex_ < 0 || currentIndex_ >= list_.SessionCount()) return;
    const SteadyTime now = clock_.Steady();
    list_.SetSessionLength(currentIndex_,
                           SteadyToDays(now - segmentSteadyStart_) + lengthBeforeSegment_);

    // A failed write behind is told at once, and the save after it is due then too.
    if (now - list_.LastSaveSteady() > kAutosaveInterval || list_.BackgroundSaveFailed()) {
        // A save that succeeded anywhere since the last report ends the quiet time.
        if (!quietSaveError_.empty() && list_.LastSaveSteady() != quietLastSave_) {
            quietSaveError_.clear();
        }
        try {
            list_.SaveProjectInBackground();
            quietSaveError_.clear();
        } catch (const Exception& e) {
            // Ticks keep coming while the error box is up: report a failure once,
            // then retry quietly until some save succeeds again.
            if (!quietSaveError_.empty() && quietSaveError_ == e.what()) return;
            quietSaveError_ = e.what();
            quietLastSave_ = list_.LastSaveSteady();
            throw;
        }
    }

    if (view_) {
        view_->UpdateInfo();
        view_->ShowTickedSession(currentIndex_);
    }
}

}  // namespace vel
