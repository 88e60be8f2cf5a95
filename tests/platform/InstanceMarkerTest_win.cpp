#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/InstanceMarker.h"

namespace vel {
namespace {

// A name of this test run's own, so a running Veltrum is neither seen nor disturbed.
std::string TestName() {
    return "VeltrumTestMap-" + std::to_string(GetCurrentProcessId());
}

TEST(WindowsInstanceMarkerTest, TheSecondMarkerSeesTheFirstUntilItIsReleased) {
    InstanceMarker first(TestName());
    EXPECT_FALSE(first.AlreadyExisted());
    {
        InstanceMarker second(TestName());
        EXPECT_TRUE(second.AlreadyExisted());
    }
    first.Release();
    InstanceMarker third(TestName());
    EXPECT_FALSE(third.AlreadyExisted());
}

// The marker is the named paging-file mapping that any copy of the program makes:
// one made by hand reports 183 while the marker is held, and the other way round.
TEST(WindowsInstanceMarkerTest, IsANamedMappingThatReports183) {
    {
        InstanceMarker marker(TestName());
        ASSERT_FALSE(marker.AlreadyExisted());
        const HANDLE other = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32,
                                                TestName().c_str());
        const DWORD error = GetLastError();
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(error, 183u);
        CloseHandle(other);
    }
    const HANDLE mine =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, TestName().c_str());
    ASSERT_NE(mine, nullptr);
    InstanceMarker marker(TestName());
    EXPECT_TRUE(marker.AlreadyExisted());
    CloseHandle(mine);
}

TEST(WindowsInstanceMarkerTest, AnotherNameIsAnotherMarker) {
    InstanceMarker first(TestName());
    InstanceMarker other(TestName() + "-other");
    EXPECT_FALSE(other.AlreadyExisted());
}

}  // namespace
}  // namespace vel
