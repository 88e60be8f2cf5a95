// Windows' word of a wake, sent to the watch's window as the system's broadcast
// reaches every top-level window: heard only once listening, only for the wake, and
// from the event loop, not inside the sender's call.
#include <windows.h>

#include <gtest/gtest.h>
#include <QTest>

#include <memory>
#include <string>

#include "ui/ResumeWatch.h"

namespace vel::test {
namespace {

// This thread's top-level windows of the watch's class: other programs under the same
// wine server may have their own.
HWND FindWatchWindow() {
    struct Found {
        HWND Window = nullptr;
    } found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) != L"VeltrumResumeWatch") return TRUE;
            reinterpret_cast<Found*>(param)->Window = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Window;
}

TEST(ResumeWatchWin, AWakeIsHeardFromTheEventLoopOnceListening) {
    int wakes = 0;
    std::unique_ptr<ResumeWatch> watch = MakeResumeWatch([&] { ++wakes; });
    EXPECT_EQ(FindWatchWindow(), nullptr) << "nothing made before it matters";
    watch->Listen();
    watch->Listen();
    const HWND window = FindWatchWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetParent(window), nullptr) << "top-level: a message-only window gets no broadcast";

    struct Case {
        WPARAM Event;
        int Wakes;
    };
    const Case cases[] = {
        {PBT_APMSUSPEND, 0}, {PBT_APMRESUMEAUTOMATIC, 1}, {PBT_APMRESUMESUSPEND, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(window, WM_POWERBROADCAST, c.Event, 0), TRUE);
        EXPECT_EQ(wakes, 0) << "not inside the sender's call";
        QTest::qWait(50);
        EXPECT_EQ(wakes, c.Wakes) << c.Event;
        wakes = 0;
    }

    // Sent, and the watch gone before the event loop runs: nothing rings into it.
    SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    watch.reset();
    QTest::qWait(50);
    EXPECT_EQ(wakes, 0);
    EXPECT_EQ(FindWatchWindow(), nullptr);
}

}  // namespace
}  // namespace vel::test
