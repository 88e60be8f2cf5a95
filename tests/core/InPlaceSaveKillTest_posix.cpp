// Kills during saves in place: a child saves the running session's length of a
// 1,000,000-session project over and over (every other child on the list's writer
// thread, as the autosave does) and is killed at some point of a save; the
// file must hold every other byte as before and a length that one save wrote whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/ProjectFile.h"
#include "core/SessionList.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

constexpr int kSessions = 1'000'000;
constexpr int kRunning = 765'432;  // the running session
constexpr std::size_t kOffset = kRunning * kRecordSize + 8;
// Under the address sanitizer each fork copies the shadow of a 16 MB list and each
// check reads the file through instrumented code, some twenty times as slow: fewer
// kills keep that run within minutes on a small machine, each one checked the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr int kKills = kSanitized ? 40 : 300;
constexpr std::uint8_t kLastPattern = 250;

// Save n's length: every one of its 8 bytes is n, so a length put together from two
// saves shows two different bytes.
double Pattern(std::uint8_t n) {
    return std::bit_cast<double>(std::uint64_t{n} * 0x0101010101010101ull);
}

// The child: saves lengths 1, 2, ... in place, saying after each that it returned;
// behind, each written by the list's writer thread (an autosave's) and waited for.
[[noreturn]] void SaveUntilKilled(SessionList& list, int told, bool behind) {
    for (int n = 1; n <= kLastPattern; ++n) {
        list.SetSessionLength(kRunning, Pattern(static_cast<std::uint8_t>(n)));
        try {
            if (behind) {
                list.SaveProjectInBackground();
                list.FinishBackgroundSave();
            } else {
                list.SaveProject();
            }
        } catch (...) {
            _exit(3);
        }
        const std::uint8_t done = static_cast<std::uint8_t>(n);
        if (::write(told, &done, 1) != 1) _exit(4);
    }
    for (;;) ::pause();  // the last length is saved: wait for the kill
}

TEST(InPlaceSaveKillTest, AKillDuringASaveInPlaceNeverDamagesTheFile) {
    test::TempDir dir;
    std::string before(kSessions * kRecordSize, '\0');
    for (int i = 0; i < kSessions; ++i) {
        const TSession s{40000.0 + i * 0.01, 0.001 * (i % 97)};
        std::memcpy(before.data() + i * kRecordSize, &s, sizeof s);
    }
    dir.Write("Big.velp", before);
    const test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, dir.Path());
    list.LoadProject("Big");
    ASSERT_EQ(list.SessionCount(), kSessions);

    std::mt19937 random(20261231);
    int killedMidway = 0;  // kills that came before the child's last save
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(told[0]);
            SaveUntilKilled(list, told[1], kill % 2 == 1);
        }
        ::close(told[1]);
        // Some saves returned, then the kill lands wherever the child has got to.
        const int wait = std::uniform_int_distribution<int>(1, 4)(random);
        std::uint8_t last = 0;
        for (int i = 0; i < wait; ++i) ASSERT_EQ(::read(told[0], &last, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(told[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        const std::string after = dir.Read("Big.velp");
        ASSERT_EQ(after.size(), before.size());
        ASSERT_EQ(std::memcmp(after.data(), before.data(), kOffset), 0);
        ASSERT_EQ(std::memcmp(after.data() + kOffset + 8, before.data() + kOffset + 8,
                              after.size() - kOffset - 8),
                  0);
        const std::string length = after.substr(kOffset, 8);
        // One save's bytes, and no earlier than the last one the child saw return.
        ASSERT_EQ(length, std::string(8, static_cast<char>(length[0])));
        ASSERT_GE(static_cast<std::uint8_t>(length[0]), last);
        if (static_cast<std::uint8_t>(length[0]) < kLastPattern) ++killedMidway;
        // No save replaced the file: a replace cut short would leave its temporary file.
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
    // The kills must have met the saves under way, or the test proved nothing.
    EXPECT_GT(killedMidway, kKills / 2);
}

}  // namespace
}  // namespace vel
