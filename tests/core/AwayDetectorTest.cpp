/*
 * Runs AwayDetector over a scripted user and a clock that is just a number of seconds, so hours of
 * ticks pass without waiting. ScriptedIdle plays the desktop: a test moves its Now, lets its
 * alarms ring and then calls Observe() with the same time, in that order. RunCase() does this for
 * each entry of a table of inputs, sleeps, pauses and stops and collects the absences found. The
 * table is run with a source that is only polled and with ones that ring, and the bounds have to
 * agree. The single tests after it follow the watches, the number of questions and the answering
 * step by step.
 */
#include "core/AwayDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vel {
namespace {

// Seconds on the same scale as the ticks. The same type serves for sleeps, pauses and stops, which
// differ in how RunCase() treats their two ends.
struct Span {
    double From;
    double To;
};

// A desktop whose user gives input at the moments listed; the idle time it
// reports is the time since the latest of them. Some desktops' idle time stops
// while the computer sleeps, others' counts on.
class ScriptedIdle final : public IdleSource {
public:
    // The order does not matter, since Idle() takes the latest one up to Now; times below 0 lie
    // before the counting began.
    std::vector<double> Inputs;
    std::vector<Span> Sleeps;
    // When true, Sleeps changes nothing in the reported idle time; when false, the slept part is
    // taken off it.
    bool CountsSleep = true;
    std::optional<double> GoneFrom;  // from then on it cannot tell
    // Moved on by the test. It has to be set before RingIfDue() and Observe(), or both work with
    // the idle time of an earlier moment.
    double Now = 0;
    // Rings at the first input after a watch began, as the X server's idle alarm does.
    bool Rings = false;
    // Empty while no watch is set, which is how the tests see that a watch has ended.
    std::function<void()> Rang;
    double WatchedAt = 0;
    int Watches = 0;

    // Rings when the idle time rises through a value, as the X server's alarm with a
    // positive transition does: not when the idle time is past it already.
    bool RingsAtIdle = false;
    std::function<void()> IdleRang;
    double IdleAt = 0;
    bool IdleBelow = false;  // the idle time has been under IdleAt since the watch began
    int IdleWatches = 0;

    // Returns false and keeps nothing when the source cannot ring, so the detector has to go on
    // polling. An empty function ends the watch and is not counted in Watches.
    bool WatchForReturn(std::function<void()> rang) override {
        if (!Rings) return false;
        Rang = std::move(rang);
        WatchedAt = Now;
        if (Rang) ++Watches;
        return true;
    }
    // If the idle time is already at the value or past it, IdleBelow starts false, and the alarm
    // waits until an input has brought the idle time down again.
    bool WatchForIdle(double seconds, std::function<void()> rang) override {
        if (!RingsAtIdle) return false;
        IdleRang = std::move(rang);
        IdleAt = seconds;
        IdleBelow = Idle() < seconds;
        if (IdleRang) ++IdleWatches;
        return true;
    }
    // The watches that ring for what happened up to now.
    void RingIfDue() {
        // A source that has gone stops ringing as well as answering, so a watch set before then
        // stays silent.
        if (GoneFrom && Now >= *GoneFrom) return;
        if (IdleRang) {
            // With IdleAt at 600 and the last input at 100, the idle time is 599 at 699 and the
            // watch is only primed; at 700 it reaches 600 and rings.
            if (Idle() < IdleAt) {
                IdleBelow = true;
            } else if (IdleBelow) {
                // Each watch rings once. The function is moved out and the member cleared before
                // the call, because the callback may set a new watch, which clearing afterwards
                // would wipe out.
                std::function<void()> rang = std::move(IdleRang);
                IdleRang = nullptr;
                rang();
            }
        }
        if (!Rang) return;
        for (double at : Inputs) {
            // Only an input after the watch began counts, so a watch set in the callback above at
            // this same moment does not ring at once.
            if (at > WatchedAt && at <= Now) {
                // Cleared before the call for the same reason as the idle watch. The return keeps
                // further inputs in the list from calling the function that was moved away.
                std::function<void()> rang = std::move(Rang);
                Rang = nullptr;
                rang();
                return;
            }
        }
    }

    std::optional<double> IdleSeconds() override {
        if (GoneFrom && Now >= *GoneFrom) return std::nullopt;
        return Idle();
    }

private:
    double Idle() const {
        // With no input up to Now the idle time comes out as about a billion seconds, far above
        // any threshold used here.
        double last = -1e9;
        for (double at : Inputs)
            if (at <= Now) last = std::max(last, at);
        double idle = Now - last;
        if (!CountsSleep) {
            for (const Span& s : Sleeps) {
                // Only the part of a sleep between the last input and Now counts. With the last
                // input at 100, a sleep from 400 to 4000 and Now at 4004, the idle time is 3904 -
                // 3600 = 304.
                const double from = std::max(s.From, last), to = std::min(s.To, Now);
                if (to > from) idle -= to - from;
            }
        }
        return idle;
    }
};

// The end is included when the steps land on it: Every(10, 10, 100) gives ten inputs, the last at
// 100.
std::vector<double> Every(double step, double from, double to) {
    std::vector<double> at;
    for (double t = from; t <= to; t += step) at.push_back(t);
    return at;
}

// Appends without sorting, which is enough because Idle() does not rely on the order.
std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The table names fields by designated initializers, which have to follow the order of
// declaration, so moving a field here means moving it in the cases too. The defaults describe a
// working idle source, a threshold of 600 seconds and no absence expected.
struct AwayCase {
    std::string Name;
    bool HasIdle = true;
    std::vector<double> Inputs;
    std::vector<Span> Sleeps;  // no ticks from From until To
    std::vector<Span> Pauses;  // counting held from From until To
    std::vector<Span> Stops;   // the process stopped (SIGSTOP) from From until To: no ticks
    // The last tick, itself included. An absence still open then is not among those found.
    double EndAt = 0;
    std::vector<Absence> Expected;
    bool CountsSleep = true;
    double Threshold = 600;
    bool Enabled = true;
    std::optional<double> IdleGoneFrom;
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// object's raw bytes.
void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.Name;
}

// How the idle source tells of changes unasked.
enum class Ringing { None, AtReturn, AtReturnAndThreshold };

// Counting begins at 0 with a click; a tick every second, none while asleep or held.
std::vector<Absence> RunCase(const AwayCase& c, int* queries = nullptr,
                             Ringing rings = Ringing::None) {
    ScriptedIdle idle;
    idle.Rings = rings != Ringing::None;
    idle.RingsAtIdle = rings == Ringing::AtReturnAndThreshold;
    // The click that begins the counting is an input too, so the idle time starts from 0 unless a
    // case adds nothing later.
    idle.Inputs = Join({0}, c.Inputs);
    idle.Sleeps = c.Sleeps;
    idle.CountsSleep = c.CountsSleep;
    idle.GoneFrom = c.IdleGoneFrom;
    AwayDetector detector(c.HasIdle ? &idle : nullptr);
    detector.SetThreshold(c.Enabled, c.Threshold);
    detector.Start(0);
    for (double t = 1; t <= c.EndAt; t += 1) {
        bool skip = false;
        double asleep = 0;  // the machine's time suspended so far
        for (const Span& s : c.Sleeps) {
            // The ticks at From and To themselves still happen. For a sleep from 1000 to 4600 the
            // detector sees 1000 and next 4600.
            skip = skip || (t > s.From && t < s.To);
            // Counted only once the sleep is over: at tick 4600 the total jumps from 0 to 3600,
            // which matches the gap between the ticks.
            if (s.To <= t) asleep += s.To - s.From;
        }
        // Leaves the same gap as a sleep but adds nothing to asleep, and that is how the detector
        // can tell a stopped process from a suspended machine.
        for (const Span& s : c.Stops) skip = skip || (t > s.From && t < s.To);
        for (const Span& p : c.Pauses) {
            if (t == p.From) detector.Stop();
            // The total so far is handed over at the start, so that a sleep inside the pause is
            // not taken for an absence afterwards: asleep from 1000 to 4000 in a pause from 500 to
            // 4500 gives Start(4500, 3000).
            if (t == p.To) detector.Start(t, asleep);
            // Unlike for sleeps, both ends are left out, since Stop() and Start() take the place
            // of the tick. The bounds have to be whole seconds to match t exactly.
            skip = skip || (t >= p.From && t <= p.To);
        }
        if (skip) continue;
        idle.Now = t;
        // The alarm rings before the tick of the same second, so the detector already knows of the
        // ring when it observes.
        idle.RingIfDue();
        detector.Observe(t, asleep);
    }
    std::vector<Absence> found;
    // Answered(false) takes off the first absence and leaves the rest, so the loop collects them
    // in order. What waited before a pause is gone by now, because Stop() drops it.
    while (detector.Waiting()) {
        found.push_back(detector.FirstWaiting());
        detector.Answered(false);
    }
    if (queries) *queries = detector.IdleQueries();
    return found;
}

// Activity up to 100 and then silence, so in the cases built on it an absence usually starts at
// 100. It has to be defined before kCases, which copies it: such objects in one source file are
// initialized in order of definition.
const std::vector<double> kBusyTo100 = Every(10, 10, 100);

// Each case names only what differs from a busy user's counting stretch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const AwayCase kCases[] = {
    {.Name = "busy user", .Inputs = Every(30, 30, 3000), .EndAt = 3000},
    {.Name = "idle twenty minutes",
     .Inputs = Join(kBusyTo100, {1300, 1310}),
     .EndAt = 1400,
     .Expected = {{100, 1300}}},
    {.Name = "idle exactly the threshold", .Inputs = Join(kBusyTo100, {700}), .EndAt = 800},
    {.Name = "idle half a second past it",
     .Inputs = Join(kBusyTo100, {700.5}),
     .EndAt = 800,
     .Expected = {{100, 700.5}}},
    {.Name = "idle a second past it",
     .Inputs = Join(kBusyTo100, {701}),
     .EndAt = 800,
     .Expected = {{100, 701}}},
    {.Name = "still away at the end", .Inputs = kBusyTo100, .EndAt = 5000},
    {.Name = "no idle source: idle is not seen",
     .HasIdle = false,
     .Inputs = kBusyTo100,
     .EndAt = 5000},
    {.Name = "no idle source: sleep",
     .HasIdle = false,
     .Sleeps = {{1000, 4600}},
     .EndAt = 5000,
     .Expected = {{1000, 4600}}},
    {.Name = "no idle source: sleep of exactly the threshold",
     .HasIdle = false,
     .Sleeps = {{1000, 1600}},
     .EndAt = 2000},
    {.Name = "no idle source: sleep a second longer",
     .HasIdle = false,
     .Sleeps = {{1000, 1601}},
     .EndAt = 2000,
     .Expected = {{1000, 1601}}},
    {.Name = "sleep, a key soon after waking",
     .Inputs = Join(Every(10, 10, 1000), {4600.5, 4610}),
     .Sleeps = {{1000, 4600}},
     .EndAt = 4700,
     .Expected = {{1000, 4600.5}}},
    {.Name = "sleep, nobody back yet",
     .Inputs = Every(10, 10, 1000),
     .Sleeps = {{1000, 4600}},
     .EndAt = 6000},
    {.Name = "no idle source: stopped and continued is no sleep",
     .HasIdle = false,
     .Stops = {{1000, 4600}},
     .EndAt = 5000},
    {.Name = "stopped and continued while the user works on",
     .Inputs = Every(10, 10, 5000),
     .Stops = {{1000, 4600}},
     .EndAt = 5000},
    {.Name = "stopped while the user was away: the idle time tells",
     .Inputs = Join(kBusyTo100, {4605}),
     .Stops = {{1000, 4600}},
     .EndAt = 4700,
     .Expected = {{100, 4605}}},
    {.Name = "short sleep inside a busy stretch",
     .Inputs = Join(Every(10, 10, 1000), Every(10, 1030, 2000)),
     .Sleeps = {{1000, 1030}},
     .EndAt = 2000},
    {.Name = "idle, then asleep: the idle time reaches back before the sleep",
     .Inputs = Join(kBusyTo100, {4005}),
     .Sleeps = {{400, 4000}},
     .EndAt = 4100,
     .Expected = {{100, 4005}}},
    {.Name = "idle, then asleep, on a desktop whose idle time stops in sleep",
     .Inputs = Join(kBusyTo100, {4005}),
     .Sleeps = {{400, 4000}},
     .EndAt = 4100,
     .Expected = {{400, 4005}},
     .CountsSleep = false},
    {.Name = "asleep, then idle after waking",
     .Inputs = Join(kBusyTo100, {1000, 3000}),
     .Sleeps = {{100, 500}},
     .EndAt = 3100,
     .Expected = {{100, 1000}, {1000, 3000}}},
    {.Name = "absent during a pause",
     .Inputs = Join(kBusyTo100, Every(10, 5000, 6000)),
     .Pauses = {{200, 5000}},
     .EndAt = 6000},
    {.Name = "asleep during a pause",
     .HasIdle = false,
     .Sleeps = {{1000, 4000}},
     .Pauses = {{500, 4500}},
     .EndAt = 5000},
    {.Name = "away, then paused at once on coming back",
     .Inputs = Join(kBusyTo100, Every(10, 1000, 1200)),
     .Pauses = {{900, 1000}},
     .EndAt = 1200},
    {.Name = "second absence while the first waits",
     .Inputs = Join(kBusyTo100, {1300, 2500}),
     .EndAt = 2600,
     .Expected = {{100, 1300}, {1300, 2500}}},
    {.Name = "option off",
     .Inputs = Join(kBusyTo100, {1300}),
     .Sleeps = {{2000, 6000}},
     .EndAt = 6100,
     .Enabled = false},
    {.Name = "one-minute threshold",
     .Inputs = Join(kBusyTo100, {200}),
     .EndAt = 300,
     .Expected = {{100, 200}},
     .Threshold = 60},
    {.Name = "the idle time reaches back before the counting began",
     .Inputs = {-1000, 1000},
     .EndAt = 1100,
     .Expected = {{0, 1000}}},
    {.Name = "the idle time goes away during an absence",
     .Inputs = kBusyTo100,
     .EndAt = 2000,
     .Expected = {{100, 1500}},
     .IdleGoneFrom = 1500},
};
#pragma GCC diagnostic pop

class AwayDetectorCases : public testing::TestWithParam<AwayCase> {};

TEST_P(AwayDetectorCases, FindsTheAbsences) {
    const AwayCase& c = GetParam();
    const std::vector<Absence> found = RunCase(c);
    // Stops the test on a mismatch, as the loop indexes both lists by the same number.
    ASSERT_EQ(found.size(), c.Expected.size()) << c.Name;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Bounds are the moments of input, not of ticks. With inputs at 100 and 700.5, the tick at
        // 700 sees 600 seconds idle and the one at 701 sees 0.5, which puts the return at 700.5.
        // An input at exactly 700 already counts in that tick, so no absence opens.
        EXPECT_DOUBLE_EQ(found[i].Start, c.Expected[i].Start) << c.Name << " #" << i;
        EXPECT_DOUBLE_EQ(found[i].End, c.Expected[i].End) << c.Name << " #" << i;
    }
}

// Test names may hold only letters, digits and underscores and have to be unique, so two cases
// must differ in more than punctuation. "no idle source: sleep" becomes no_idle_source__sleep.
INSTANTIATE_TEST_SUITE_P(Table, AwayDetectorCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AwayCase>& info) {
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char can have.
                             for (char ch : info.param.Name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// With a source that rings at the return, an open absence is not asked about at each
// tick; with one that rings at the threshold too, neither is a quiet stretch; and
// every absence keeps its exact bounds.
TEST_P(AwayDetectorCases, FindsTheSameAbsencesWhenTheSourceRings) {
    const AwayCase& c = GetParam();
    int polled = 0;
    // The polled run gives the number of questions that the ringing runs below may not exceed.
    RunCase(c, &polled);
    for (Ringing rings : {Ringing::AtReturn, Ringing::AtReturnAndThreshold}) {
        const char* how =
            rings == Ringing::AtReturn ? " (at the return)" : " (and at the threshold)";
        int rung = 0;
        const std::vector<Absence> found = RunCase(c, &rung, rings);
        if (c.IdleGoneFrom) {
            // Not asked while away, it is not seen to go: the absence stays open.
            EXPECT_TRUE(found.empty()) << c.Name << how;
            continue;
        }
        ASSERT_EQ(found.size(), c.Expected.size()) << c.Name << how;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_DOUBLE_EQ(found[i].Start, c.Expected[i].Start) << c.Name << how << " #" << i;
            EXPECT_DOUBLE_EQ(found[i].End, c.Expected[i].End) << c.Name << how << " #" << i;
        }
        EXPECT_LE(rung, polled) << c.Name << how;
    }
}

TEST(AwayDetector, WithARingingSourceAnOpenAbsenceCostsNoQuestionUntilTheReturn) {
    // Taken by position, like kCases[0] in other tests, so a new case must not be put in front of
    // these two.
    const AwayCase& c = kCases[1];  // idle twenty minutes: away from 100 to 1300
    int polled = 0, rung = 0;
    RunCase(c, &polled);
    RunCase(c, &rung, Ringing::AtReturn);
    // The absence is open from the tick at 700 until the return at 1300, about 600 ticks, each
    // with its own question.
    EXPECT_GT(polled, 500);  // every tick of the absence asks
    EXPECT_LE(rung, 10);

    // The watch begins when the absence opens and ends with it, and with counting.
    ScriptedIdle idle;
    idle.Rings = true;
    idle.Inputs = {0, 100, 1300};
    AwayDetector detector(&idle);
    detector.SetThreshold(true, 600);
    detector.Start(0);
    // RingsAtIdle stays false here, so the threshold is still found by looking. At 699 the idle
    // time is 599 and no watch for the return is set yet.
    for (double t = 1; t <= 699; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    EXPECT_FALSE(idle.Rang);
    idle.Now = 700;
    detector.Observe(700);
    EXPECT_TRUE(idle.Rang) << "watching once away past the threshold";
    const int asked = detector.IdleQueries();
    for (double t = 701; t <= 1299; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    EXPECT_EQ(detector.IdleQueries(), asked) << "no question while the watch waits";
    int handled = 0;
    detector.SetRingHandler([&] { ++handled; });
    idle.Now = 1300;
    // Rings without a tick, so the handler's call can only come from the alarm.
    idle.RingIfDue();
    EXPECT_EQ(handled, 1) << "the ring reaches the caller before the next tick";
    idle.Now = 1300.2;
    EXPECT_TRUE(detector.Observe(1300.2));
    // The look comes 0.2 seconds after the return, yet the absence ends at the input itself.
    EXPECT_EQ(detector.FirstWaiting(), (Absence{100, 1300}));
    EXPECT_FALSE(idle.Rang);
    EXPECT_EQ(idle.Watches, 1);

    // The new input at 1400 starts another quiet stretch, which passes 600 seconds at 2000, so by
    // 2100 a second watch is set for Stop() to end.
    idle.Inputs.push_back(1400);
    for (double t = 1301; t <= 2100; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    ASSERT_TRUE(idle.Rang);
    detector.Stop();
    EXPECT_FALSE(idle.Rang) << "a stop ends the watch";
}

TEST(AwayDetector, WithASourceThatRingsAtTheThresholdAQuietStretchCostsNoLook) {
    int queries = 0;
    RunCase(kCases[0], &queries, Ringing::AtReturnAndThreshold);  // 3000 ticks of a busy user
    EXPECT_EQ(queries, 1) << "only the look that sets the alarm";

    ScriptedIdle idle;
    idle.Rings = idle.RingsAtIdle = true;
    idle.Inputs = {0, 100, 1300};
    AwayDetector detector(&idle);
    int rang = 0;
    detector.SetRingHandler([&] { ++rang; });
    detector.SetThreshold(true, 600);
    detector.Start(0);
    // Goes on from the second after idle.Now, so successive calls join without a gap or a repeated
    // tick, and the last tick is the given time.
    auto tickTo = [&](double to) {
        for (double t = idle.Now + 1; t <= to; t += 1) {
            idle.Now = t;
            idle.RingIfDue();
            detector.Observe(t);
        }
    };
    tickTo(699);
    EXPECT_EQ(detector.IdleQueries(), 1);
    EXPECT_TRUE(detector.WatchingForIdle());
    EXPECT_EQ(idle.IdleAt, 600);
    EXPECT_EQ(detector.NextLook(), std::nullopt) << "the alarm rings if an absence begins";
    EXPECT_EQ(rang, 0);
    // The idle time reaches 600 in this one tick. The alarm rings, the absence opens and the idle
    // watch gives way to the watch for the return.
    tickTo(700);
    EXPECT_EQ(rang, 1);
    EXPECT_EQ(detector.OpenSince(), std::optional<double>(100)) << "from the last input";
    EXPECT_FALSE(detector.WatchingForIdle());
    EXPECT_TRUE(detector.WatchingForReturn());
    tickTo(1300);
    ASSERT_TRUE(detector.Waiting());
    EXPECT_EQ(detector.FirstWaiting(), (Absence{100, 1300}));
    EXPECT_TRUE(detector.WatchingForIdle()) << "back at work: the alarm is set again";
    EXPECT_EQ(idle.IdleWatches, 2);
    // Only two more than at 699, though 601 ticks have gone by since.
    EXPECT_EQ(detector.IdleQueries(), 3);

    // A new threshold sets it anew at the next tick; a stop ends it.
    detector.SetThreshold(true, 60);
    // The old alarm is dropped at once, as it was set for 600 seconds; the new one has to wait for
    // a tick to be set.
    EXPECT_FALSE(idle.IdleRang);
    tickTo(1301);
    EXPECT_EQ(idle.IdleAt, 60);
    ASSERT_TRUE(idle.IdleRang);
    detector.Stop();
    EXPECT_FALSE(idle.IdleRang);
}

struct EarlyAlarmCase {
    const char* Name;
    double LastInput;  // before the counting began at 0, by a command and not by input
    int Watches;       // alarms set at the threshold
};

// The alarm rings when the idle counter reaches the threshold, from the last input;
// an absence begins a threshold after the counting began at the earliest. Where the
// two differ, or the alarm could not be set in time, the look at the threshold stays.
TEST(AwayDetector, AnAlarmThatRingsEarlyOrCannotBeSetLeavesTheLookAtTheThreshold) {
    // With the last input at -300 the alarm rings at 300, too early, as an absence cannot open
    // before 600. At -598.5 the first tick already sees 599.5 seconds idle, and at -5000 the
    // threshold is long past, so no alarm is set.
    const EarlyAlarmCase cases[] = {
        {"last input five minutes before", -300, 1},
        {"last input within a second of the threshold before", -598.5, 0},
        {"last input long before", -5000, 0},
    };
    for (const EarlyAlarmCase& c : cases) {
        ScriptedIdle idle;
        idle.Rings = idle.RingsAtIdle = true;
        idle.Inputs = {c.LastInput, 1000};
        AwayDetector detector(&idle);
        detector.SetThreshold(true, 600);
        detector.Start(0);
        for (double t = 1; t <= 599; t += 1) {
            idle.Now = t;
            idle.RingIfDue();
            detector.Observe(t);
        }
        EXPECT_EQ(idle.IdleWatches, c.Watches) << c.Name;
        EXPECT_FALSE(detector.OpenSince()) << c.Name;
        // No alarm is left to rely on in any of the cases, so the detector names the time at which
        // it has to be asked again.
        EXPECT_EQ(detector.NextLook(), 600.0) << c.Name;
        idle.Now = 600;
        idle.RingIfDue();
        detector.Observe(600);
        // The absence starts with the counting at 0 and not at the last input, which lies before
        // it.
        EXPECT_EQ(detector.OpenSince(), std::optional<double>(0)) << c.Name;
        EXPECT_LE(detector.IdleQueries(), 3) << c.Name;
    }
}

TEST(AwayDetector, TellsWhenAnAbsenceCouldNextBeginSoASeldomTickLooksThen) {
    ScriptedIdle idle;
    idle.Inputs = {0, 100, 1300};
    AwayDetector detector(&idle);
    detector.SetThreshold(true, 600);
    detector.Start(0);
    EXPECT_EQ(detector.NextLook(), 600.0);
    // The clock jumps from 0 to 650 without ticks between, as a timer that wakes seldom would do.
    // The look finds 550 seconds idle, so the next possible time is 100 + 600 = 700.
    idle.Now = 650;
    detector.Observe(650);  // the input at 100: nobody can be away before 700
    EXPECT_EQ(detector.NextLook(), 700.0);
    idle.Now = 700;
    detector.Observe(700);
    EXPECT_EQ(detector.NextLook(), std::nullopt) << "open: the return is what matters now";
    idle.Now = 1300;
    EXPECT_TRUE(detector.Observe(1300));
    // Counted from the return: 1300 + 600.
    EXPECT_EQ(detector.NextLook(), 1900.0);
    detector.SetThreshold(false, 600);
    EXPECT_EQ(detector.NextLook(), std::nullopt);
    EXPECT_EQ(AwayDetector(nullptr).NextLook(), std::nullopt) << "no idle time, nothing to look at";
}

TEST(AwayDetector, AsksTheIdleTimeOnlyWhenAnAbsenceCouldHaveGrownPastTheThreshold) {
    int queries = 0;
    RunCase(kCases[0], &queries);  // 3000 ticks of a busy user
    // Without this lower bound a detector that never asked would pass as well.
    EXPECT_GT(queries, 0);
    // One look per threshold is enough for a busy user, so 3000 seconds at 600 each need about
    // five; the limit leaves some room.
    EXPECT_LE(queries, 10);
}

TEST(AwayDetector, AnsweringTheFirstLeavesTheSecondUnlessTheSessionIsHeldFromTheFirst) {
    ScriptedIdle idle;
    idle.Inputs = {0, 100, 1300, 2500};
    AwayDetector detector(&idle);
    detector.Start(0);
    std::vector<double> endedAt;
    for (double t = 1; t <= 2600; t += 1) {
        idle.Now = t;
        // Observe() returns true only at the tick in which an absence ends, so the two returns are
        // recorded once each although nothing is answered meanwhile. No threshold is set, so the
        // detector's default applies.
        if (detector.Observe(t)) endedAt.push_back(t);
    }
    EXPECT_EQ(endedAt, (std::vector<double>{1300, 2500}));
    ASSERT_EQ(detector.WaitingCount(), 2u);

    // A copy, so that both answers can be tried from the same state with two absences waiting.
    AwayDetector held = detector;
    // Held from the start of the first absence, the session no longer covers the second one, so
    // that is dropped too.
    held.Answered(true);
    EXPECT_FALSE(held.Waiting());

    detector.Answered(false);
    ASSERT_TRUE(detector.Waiting());
    EXPECT_EQ(detector.FirstWaiting(), (Absence{1300, 2500}));
}

TEST(AwayDetector, StoppingDropsWhatWaitsAndWhatIsOpen) {
    ScriptedIdle idle;
    idle.Inputs = {0, 100, 1300};
    AwayDetector detector(&idle);
    detector.Start(0);
    // By 2500 the absence from 100 to 1300 waits for its answer and another is open since 1300, so
    // Stop() has both kinds to drop.
    for (double t = 1; t <= 2500; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    ASSERT_TRUE(detector.Waiting());
    ASSERT_TRUE(detector.OpenSince().has_value());
    detector.Stop();
    EXPECT_FALSE(detector.Waiting());
    EXPECT_FALSE(detector.OpenSince().has_value());
    EXPECT_FALSE(detector.Observe(2501));
}

TEST(AwayDetector, ALowerThresholdTakesEffectAtTheNextTick) {
    ScriptedIdle idle;
    idle.Inputs = {0, 100, 500};
    AwayDetector detector(&idle);
    detector.Start(0);
    // At 300 the idle time is 200 seconds, below the default threshold but well above the 60 set
    // next.
    for (double t = 1; t <= 300; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    EXPECT_FALSE(detector.OpenSince().has_value());
    detector.SetThreshold(true, 60);
    idle.Now = 301;
    detector.Observe(301);
    // The absence reaches back to the last input at 100, not to the moment at which the threshold
    // was lowered.
    EXPECT_EQ(detector.OpenSince(), std::optional<double>(100));
    for (double t = 302; t <= 510; t += 1) {
        idle.Now = t;
        detector.Observe(t);
    }
    ASSERT_TRUE(detector.Waiting());
    EXPECT_EQ(detector.FirstWaiting(), (Absence{100, 500}));
}

}  // namespace
}  // namespace vel
