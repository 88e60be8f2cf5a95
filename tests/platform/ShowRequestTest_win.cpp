#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/ShowRequest.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// The event a channel given dir makes, named as the channel names it: an event
// of this test's own, so that tests running side by side never meet in the
// program's real one.
std::wstring EventNameFor(const std::string& dir) {
    std::wstring name = L"Local\\VeltrumShowWindow-";
    for (char c : dir) name += c == '\\' ? L'_' : wchar_t(static_cast<unsigned char>(c));
    return name;
}

TEST(ShowRequest, TheRequestSignalsTheRunningCopysEvent) {
    test::TempDir dir;
    EXPECT_FALSE(SendShowRequest(dir.Path()));
    {
        ShowRequestChannel channel(dir.Path());
        ASSERT_TRUE(channel.Listening());
        HANDLE event = reinterpret_cast<HANDLE>(channel.NativeHandle());
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_TRUE(SendShowRequest(dir.Path()));
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        // Taken by that wait: nothing waits any more.
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_FALSE(SendShowRequest(dir.Path()));
}

TEST(ShowRequest, AnEventOfThatNameMadeByAnotherIsNotListenedTo) {
    test::TempDir dir;
    // Made first, manual-reset and signalled: a wait on it would never block again.
    const HANDLE squatter = ::CreateEventW(nullptr, TRUE, TRUE, EventNameFor(dir.Path()).c_str());
    ASSERT_NE(squatter, nullptr);
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    {
        ShowRequestChannel channel(dir.Path());
        EXPECT_FALSE(channel.Listening());
        EXPECT_FALSE(channel.TakeRequests());
    }
    ::CloseHandle(squatter);
    // Gone with its last handle: the next copy listens again.
    ShowRequestChannel channel(dir.Path());
    EXPECT_TRUE(channel.Listening());
}

TEST(ShowRequest, ChannelsOfTwoFoldersAreApart) {
    test::TempDir one;
    test::TempDir other;
    ShowRequestChannel first(one.Path());
    ASSERT_TRUE(first.Listening());
    // Another folder's channel is not taken for a squatter of the first one's name.
    ShowRequestChannel second(other.Path());
    ASSERT_TRUE(second.Listening());
    EXPECT_TRUE(SendShowRequest(other.Path()));
    EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(first.NativeHandle()), 0),
              static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(second.NativeHandle()), 0),
              static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace vel
