// The steady clock of a session is the boot clock, which counts a suspend; the
// monotonic clock does not. On a machine that never slept the two read alike, so the
// check runs again in a time namespace whose boot clock is a day ahead.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/DateTime.h"
#include "tests/platform/ChildProcess.h"

namespace vel {
namespace {

SteadyTime Read(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return SteadyTime(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// A reading bracketed by two boot-clock readings comes from the boot clock.
bool SteadyIsTheBootClock() {
    const SystemClock clock;
    const SteadyTime before = Read(CLOCK_BOOTTIME);
    const SteadyTime steady = clock.Steady();
    const SteadyTime after = Read(CLOCK_BOOTTIME);
    return before <= steady && steady <= after && steady <= clock.Steady();
}

TEST(SystemClockTest, SteadyTimeIsTheBootClockThatCountsSuspend) {
    EXPECT_TRUE(SteadyIsTheBootClock());
}

// The awake clock is the monotonic one, which leaves a suspend out.
bool AwakeIsTheMonotonicClock() {
    const SystemClock clock;
    const SteadyTime before = Read(CLOCK_MONOTONIC);
    const SteadyTime awake = clock.Awake();
    const SteadyTime after = Read(CLOCK_MONOTONIC);
    return before <= awake && awake <= after;
}

TEST(SystemClockTest, AwakeTimeIsTheMonotonicClockThatLeavesSuspendOut) {
    EXPECT_TRUE(AwakeIsTheMonotonicClock());
}

// Statuses of the child that tell why the namespace could not be made.
enum : int {
    kPassed = 0,
    kFailed = 1,
    kNoUserNamespace = 10,
    kNoUserMap = 11,
    kNoTimeNamespace = 12,
    kNoOffset = 13,
    kNoFork = 14,
};

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return done;
}

// In a forked child: a new time namespace (inside a user namespace of our own where
// the rights are missing) whose boot clock runs a day ahead; its first process runs
// the check.
int CheckInATimeNamespaceADayAhead() {
    if (::unshare(CLONE_NEWTIME) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER) != 0) return kNoUserNamespace;
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return kNoUserMap;
        }
        if (::unshare(CLONE_NEWTIME) != 0) return kNoTimeNamespace;
    }
    // Only before any process lives in the namespace.
    if (!WriteProcFile("/proc/self/timens_offsets", "boottime 86400 0")) return kNoOffset;
    const pid_t pid = ::fork();
    if (pid < 0) return kNoFork;
    if (pid == 0) {
        // The namespace took effect: the boot clock leads the monotonic one by the day.
        const bool ahead = Read(CLOCK_BOOTTIME) - Read(CLOCK_MONOTONIC) >= std::chrono::hours(24);
        // And the program's two clocks tell it as a day asleep, as after a suspend.
        const SystemClock clock;
        const bool slept = clock.Steady() - clock.Awake() >= std::chrono::hours(24);
        ::_exit(ahead && SteadyIsTheBootClock() && AwakeIsTheMonotonicClock() && slept ? kPassed
                                                                                       : kFailed);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
}

TEST(SystemClockTest, SteadyTimeIsTheBootClockAlsoWhereItRunsADayAhead) {
    const int status = test::RunInChild(CheckInATimeNamespaceADayAhead);
    switch (status) {
        case kNoUserNamespace:
            GTEST_SKIP() << "the kernel lets this user make no user namespace";
        case kNoUserMap:
            GTEST_SKIP() << "the kernel refused the user namespace's id maps";
        case kNoTimeNamespace:
            GTEST_SKIP() << "the kernel makes no time namespace here (before Linux 5.6?)";
        case kNoOffset:
            GTEST_SKIP() << "the kernel refused the time namespace's boot-clock offset";
        case kNoFork:
            GTEST_SKIP() << "no process could be started in the time namespace";
        default:
            EXPECT_EQ(status, kPassed) << "the steady clock is not the boot clock";
    }
}

}  // namespace
}  // namespace vel
