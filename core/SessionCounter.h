#pragma once
// The counting state machine: Idle, Counting, Held.

#include <string>

#include "core/SessionList.h"
#include "core/TimeRecordsView.h"
#include "platform/DateTime.h"

namespace vel {

// The one-second tick timer, switched by the clock. Switching it on starts a fresh period.
class TickTimer {
public:
    virtual ~TickTimer() = default;
    virtual void SetTicking(bool on) = 0;
};

// More than this on the steady clock since the last save, and a tick saves.
inline constexpr SteadyTime kAutosaveInterval = std::chrono::minutes(1);

// Lengths and the autosave interval are measured on the clock's steady time, so
// setting the wall clock neither shrinks nor stretches a session, nor holds back
// its saves; the wall clock only dates a session's begin.
class SessionCounter {
public:
    SessionCounter(SessionList& list, const Clock& clock, TickTimer& timer);

    void SetView(TimeRecordsView* view) { view_ = view; }

    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    bool Counting() const { return running_ && !paused_; }
    int CurrentIndex() const { return currentIndex_; }
    TDateTime SegmentStart() const { return segmentStart_; }  // wall-clock date of it
    double LengthBeforeSegment() const { return lengthBeforeSegment_; }
    // The steady reading the counting stretch began at (begin, continue).
    SteadyTime SegmentSteadyStart() const { return segmentSteadyStart_; }
    // The running session's length now, as the next tick will set it (held: the
    // length at the pause), whenever the last tick was; 0 when idle. Changes nothing.
    double LengthNow() const;
    // Changes with every Begin: tells one running session from the next.
    unsigned SessionSerial() const { return sessionSerial_; }

    // Each command stops at a failing save or load and leaves the state described
    // beside it; the error propagates.
    void Begin();     // Idle -> Counting. Failed save: still Idle, the list as before.
    void End();       // Counting/Held -> Idle. Failed save or reload: still running.
    void Pause();     // Counting -> Held. Failed save: still Counting, nothing counted twice.
    void Continue();  // Held -> Counting.

    // Brings the running session's length up to now, autosaves after more than a
    // minute, refreshes the view. The autosave's write in place goes on behind
    // (SessionList::SaveProjectInBackground); its failure is thrown by the first tick
    // after it is known. A failed autosave is thrown once; the same failure on the
    // following ticks is kept quiet until a save succeeds again.
    void Tick();

    // An answer about time away, for a running session. Each takes effect in memory
    // first and then saves at once; a failed save throws and the next save writes it.
    // Takes span (days) off the length: a stretch it counted that is not to count.
    void Discard(double span);
    // Holds the session as it stood at the steady reading from (not before the
    // stretch began): nothing since then counts. Counting -> Held.
    void HoldSince(SteadyTime from);

private:
    SessionList& list_;
    const Clock& clock_;
    TickTimer& timer_;
    TimeRecordsView* view_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    int currentIndex_ = 0;
    TDateTime segmentStart_ = 0;
    SteadyTime segmentSteadyStart_{0};  // what the segment's length is measured from
    double lengthBeforeSegment_ = 0;
    unsigned sessionSerial_ = 0;
    std::string quietSaveError_;   // the autosave failure already reported
    SteadyTime quietLastSave_{0};  // LastSaveSteady when it was reported; a later save clears it

    void ShowCommandDone();
};

}  // namespace vel
