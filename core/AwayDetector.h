#pragma once
// Tells, from the steady clock at each tick of a counting session and from the
// desktop's idle time, when the user was away for more than a threshold: the
// computer slept (the steady clock jumped between two ticks), or no keyboard or
// mouse input came. It only decides; what to do about an absence is the caller's.

#include <deque>
#include <functional>
#include <optional>

namespace vel {

// The desktop's idle time: seconds since the user's last keyboard or mouse input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Empty when it cannot be told now (the service went away): that tick then
    // sees only sleep.
    virtual std::optional<double> IdleSeconds() = 0;
    // Calls rang once, from the event loop, at the first input after now, where the
    // desktop tells of it without being asked (an alarm on the X server's idle
    // counter); a later call replaces the watch, an empty rang ends it. False when
    // this source cannot ring: the idle time is then asked at each tick of an absence.
    virtual bool WatchForReturn(std::function<void()> rang) {
        (void)rang;
        return false;
    }
    // Calls rang once, from the event loop, when the idle time grows to seconds,
    // where the desktop tells of it unasked (an alarm at that value of the idle
    // counter); it rings only when the idle time passes seconds after this call. A
    // later call replaces the watch, an empty rang ends it. False when this source
    // cannot ring: the idle time is then asked when an absence could have begun.
    virtual bool WatchForIdle(double seconds, std::function<void()> rang) {
        (void)seconds;
        (void)rang;
        return false;
    }
};

// One stretch away, in steady-clock seconds.
struct Absence {
    double Start = 0;
    double End = 0;
    double Length() const { return End - Start; }
    bool operator==(const Absence&) const = default;
};

// Ten minutes unless the options say otherwise.
inline constexpr double kDefaultAwaySeconds = 10 * 60;

class AwayDetector {
public:
    // Without an idle source only sleep is seen.
    explicit AwayDetector(IdleSource* idle = nullptr) : idle_(idle) {}
    // Ends the source's watch, so that it never rings into a detector that is gone.
    ~AwayDetector();

    // Called when the idle source rang (the user's return, or the idle time reaching
    // the threshold), before the detector has looked: the caller then observes at
    // once instead of at the next tick.
    void SetRingHandler(std::function<void()> handler) { onRing_ = std::move(handler); }

    // An absence counts when it lasts strictly more than seconds; off: none counts.
    // An absence already waiting stays.
    void SetThreshold(bool enabled, double seconds);
    bool Enabled() const { return enabled_; }
    double Threshold() const { return threshold_; }

    // A counting stretch begins at steady time now (begin, continue): nothing
    // before it is taken as away. asleep: the machine's time suspended so far (the
    // steady clock less the awake one), in seconds.
    void Start(double now, double asleep = 0);
    // Counting stopped (pause, end): the open absence and the waiting ones go.
    void Stop();
    bool Observing() const { return observing_; }

    // A tick at steady time now while counting. The idle time is asked only when
    // an absence could have grown past the threshold since it was last asked, and
    // while one is open at every tick; with a source that rings, only after it rang
    // (the idle time reached the threshold, or the user came back), at the first tick
    // of a counting stretch, or when the clock jumped. True when an absence of more than the
    // threshold ended at this tick; it then waits, after any that wait already.
    // A sleep is a growth of asleep between two ticks, not a long gap between them: a
    // process stopped and continued, or a tick that came late, is no sleep.
    bool Observe(double now, double asleep = 0);

    // Absences that ended and wait for an answer, oldest first.
    bool Waiting() const { return !waiting_.empty(); }
    const Absence& FirstWaiting() const { return waiting_.front(); }
    std::size_t WaitingCount() const { return waiting_.size(); }
    // The first waiting absence has been answered. dropLater: the session is held
    // from its start, so the later ones no longer counted either.
    void Answered(bool dropLater);

    // The absence still going on, if the idle time shows one.
    std::optional<double> OpenSince() const { return openSince_; }
    // When an absence could next have grown past the threshold, if nothing is open
    // and no alarm will ring then: a caller that ticks seldom looks then, or an
    // absence only a little longer than the threshold could end unseen between two looks.
    std::optional<double> NextLook() const {
        if (!observing_ || !enabled_ || !idle_ || openSince_) return std::nullopt;
        if (idleWatching_ && !idleRang_) return std::nullopt;
        return nextQuery_;
    }
    // The idle source rings at the end of the open absence: it need not be asked.
    bool WatchingForReturn() const { return watching_; }
    // The idle source rings when the idle time reaches the threshold: no look is due.
    bool WatchingForIdle() const { return idleWatching_; }
    int IdleQueries() const { return idleQueries_; }

private:
    // Ends an open absence at end; keeps it when it is long enough.
    bool Close(double end);
    // An absence opened, or a look found it still open: the source rings at the next input.
    void WatchForReturn();
    void StopWatching();
    // A look found nobody away, idle seconds since the last input: the source rings
    // when an absence could begin, if the idle counter is safely short of it.
    void WatchForIdle(double idle);
    void StopWatchingIdle();

    IdleSource* idle_;
    bool enabled_ = true;
    double threshold_ = kDefaultAwaySeconds;
    bool observing_ = false;
    double since_ = 0;       // start of the counting stretch
    double lastTick_ = 0;    // steady time of the last tick seen
    double lastAsleep_ = 0;  // the machine's time suspended at it
    double wake_ = 0;        // end of the last jump of the steady clock
    double nextQuery_ = 0;   // when the idle time may next matter
    std::optional<double> openSince_;
    std::deque<Absence> waiting_;
    int idleQueries_ = 0;
    // A flag that a copy does not take over: the watch rings into this detector alone.
    struct OwnFlag {
        bool Value = false;
        OwnFlag() = default;
        OwnFlag(const OwnFlag&) {}
        OwnFlag& operator=(const OwnFlag&) {
            Value = false;
            return *this;
        }
        operator bool() const { return Value; }
        OwnFlag& operator=(bool v) {
            Value = v;
            return *this;
        }
    };
    OwnFlag watching_;         // the source rings at the return
    bool rang_ = false;        // and has rung since the last look
    bool canRing_ = true;      // until the source says it cannot
    OwnFlag idleWatching_;     // the source rings at the threshold's idle time
    bool idleRang_ = false;    // and has rung since the last look
    bool canRingIdle_ = true;  // until the source says it cannot
    bool lookFirst_ = false;   // a new stretch: look at once, so that the alarm can be set
    std::function<void()> onRing_;
};

}  // namespace vel
