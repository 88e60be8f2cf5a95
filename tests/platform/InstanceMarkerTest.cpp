/*
 * These tests check that one named marker in a folder tells a program whether another copy is
 * already running. Each test makes InstanceMarker objects on a fresh temporary folder and asks
 * AlreadyExisted, so the order in which markers are made and destroyed decides the answers. A
 * child process stands in for a second program, and ScopedEnv steers the choice of the default
 * folder.
 */
#include "platform/InstanceMarker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "tests/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ChildProcess;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once the variable is changed. A null value removes the variable for the test.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class InstanceMarkerTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(InstanceMarkerTest, AnotherLiveProcessHoldingItIsNoticed) {
    {
        ChildProcess first([this] {
            // Made with new and never deleted, so no destructor lets the marker go when this
            // function returns.
            InstanceMarker* held = new InstanceMarker("ApplicationTestMap", dir_.Path());
            return held->AlreadyExisted() ? 1 : 0;  // held until the child ends
        });
        InstanceMarker second("ApplicationTestMap", dir_.Path());
        EXPECT_TRUE(second.AlreadyExisted());
        InstanceMarker otherName("OtherMap", dir_.Path());
        EXPECT_FALSE(otherName.AlreadyExisted());
        EXPECT_EQ(0, first.Finish());
    }
    // The lock died with the child, though its file stays.
    EXPECT_TRUE(dir_.Exists("ApplicationTestMap"));
    InstanceMarker later("ApplicationTestMap", dir_.Path());
    EXPECT_FALSE(later.AlreadyExisted());
}

TEST_F(InstanceMarkerTest, ReleaseLetsTheNextCopyRun) {
    InstanceMarker first("M", dir_.Path());
    ASSERT_FALSE(first.AlreadyExisted());
    // This temporary marker is gone at the end of the statement, so it cannot be what the check
    // after Release runs into.
    EXPECT_TRUE(InstanceMarker("M", dir_.Path()).AlreadyExisted());
    first.Release();
    EXPECT_FALSE(InstanceMarker("M", dir_.Path()).AlreadyExisted());
}

TEST_F(InstanceMarkerTest, IsOwnerOnly) {
    InstanceMarker marker("M", dir_.Path());
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir_.File("M").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(InstanceMarkerTest, NeverFollowsASymbolicLink) {
    // The link points to a file that does not exist, so opening the marker through it would create
    // "target", which the last check would notice.
    ASSERT_EQ(0, ::symlink(dir_.File("target").c_str(), dir_.File("M").c_str()));
    InstanceMarker marker("M", dir_.Path());
    EXPECT_FALSE(marker.AlreadyExisted());  // could not be made: run as the only copy
    EXPECT_FALSE(dir_.Exists("target"));
}

TEST_F(InstanceMarkerTest, DefaultFolderIsTheRuntimeFolder) {
    ScopedEnv env("XDG_RUNTIME_DIR", dir_.Path().c_str());
    InstanceMarker marker("VeltrumTestMarker");
    EXPECT_TRUE(dir_.Exists("VeltrumTestMarker"));
    EXPECT_TRUE(InstanceMarker("VeltrumTestMarker").AlreadyExisted());
}

TEST_F(InstanceMarkerTest, WithoutAUsableRuntimeFolderAPrivateOneIsUsed) {
    // The fallback folder under /tmp is shared between runs, so the process id keeps runs going on
    // at the same time apart.
    const std::string name = "VeltrumTestMarker" + std::to_string(::getpid());
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile here.
    for (const char* runtime :
         {static_cast<const char*>(nullptr), "relative/dir", "/nonexistent"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        InstanceMarker marker(name);
        EXPECT_TRUE(InstanceMarker(name).AlreadyExisted());
    }
    const std::string folder = "/tmp/veltrum-" + std::to_string(::geteuid());
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link to a folder would fail the next check.
    ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ::unlink((folder + "/" + name).c_str());
}

}  // namespace
}  // namespace vel
