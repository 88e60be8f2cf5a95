/*
 * The test checks that a show request reaches a running copy through an event and fails when no
 * channel exists, before one is made and after it is gone.
 */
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
        // A timeout of zero only asks for the state, so the test never blocks.
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_TRUE(SendShowRequest());
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        // Taken by that wait: nothing waits any more.
        EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    EXPECT_FALSE(SendShowRequest());
}

}  // namespace
}  // namespace vel
