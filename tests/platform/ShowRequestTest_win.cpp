#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ShowRequest.h"

namespace vel {
namespace {

TEST(ShowRequest, TheRequestSignalsTheRunningCopysEvent) {
    EXPECT_FALSE(SendShowRequest());
    {
        ShowRequestChannel channel;
        ASSERT_TRUE(channel.Listening());
        HANDLE event = reinterpret_cast<HANDLE>(channel.NativeHandle());
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_TRUE(SendShowRequest());
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        // Taken by that wait: nothing waits any more.
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_FALSE(SendShowRequest());
}

TEST(ShowRequest, AnEventOfThatNameMadeByAnotherIsNotListenedTo) {
    // Made first, manual-reset and signalled: a wait on it would never block again.
    const HANDLE squatter = ::CreateEventW(nullptr, TRUE, TRUE, L"Local\\VeltrumShowWindow");
    ASSERT_NE(squatter, nullptr);
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    {
        ShowRequestChannel channel;
        EXPECT_FALSE(channel.Listening());
        EXPECT_FALSE(channel.TakeRequests());
    }
    ::CloseHandle(squatter);
    // Gone with its last handle: the next copy listens again.
    ShowRequestChannel channel;
    EXPECT_TRUE(channel.Listening());
}

}  // namespace
}  // namespace vel
