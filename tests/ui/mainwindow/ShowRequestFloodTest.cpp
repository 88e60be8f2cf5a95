// A flood of show requests makes one showing a quiet stretch, and nothing waits
// on a timer while no request comes. The same over the POSIX datagram socket and
// the Windows event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "platform/ShowRequest.h"
#include "tests/support/TempDir.h"
#include "ui/ShowRequestWatch.h"

namespace vel::test {
namespace {

// The quiet stretch ends when the test says so.
class HandTimer final : public QuietTimer {
public:
    void Start(std::function<void()> ended) override {
        ended_ = std::move(ended);
        ++starts;
    }
    bool Running() const override { return static_cast<bool>(ended_); }
    void End() {
        auto ended = std::move(ended_);
        ended_ = nullptr;
        if (ended) ended();
    }
    int starts = 0;

private:
    std::function<void()> ended_;
};

class ShowRequestFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto timer = std::make_unique<HandTimer>();
        timer_ = timer.get();
        watch_ = std::make_unique<ShowRequestWatch>(nullptr, dir_.Path(), std::move(timer));
        ASSERT_TRUE(watch_->Listening());
        spy_ = std::make_unique<QSignalSpy>(watch_.get(), &ShowRequestWatch::showRequested);
    }

    // As many requests as the channel takes, up to count; how many it took.
    int Flood(int count) {
        int sent = 0;
        while (sent < count && SendShowRequest(dir_.Path())) ++sent;
        return sent;
    }

    // Everything the event loop has for the watch now, several times over.
    static void Settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    // Settles once the watch has asked count times in all. Where the channel's word
    // comes from another thread (a Windows event's wait), it may come after a Settle.
    void SettleAt(int count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy_->count() >= count; }, 10000))
            << "asked " << spy_->count() << " times, not " << count;
        Settle();
    }

    TempDir dir_;
    HandTimer* timer_ = nullptr;
    std::unique_ptr<ShowRequestWatch> watch_;
    std::unique_ptr<QSignalSpy> spy_;
};

// A datagram queue holds a few (net.unix.max_dgram_qlen) and a sender never waits;
// the event takes every one.
constexpr int kFlood = 1000;

TEST_F(ShowRequestFloodTest, AFloodShowsOnceAQuietStretch) {
    EXPECT_FALSE(timer_->Running()) << "a timer runs before any request";
    ASSERT_GT(Flood(kFlood), 5) << "the channel took too few requests to make a flood";
    SettleAt(1);
    EXPECT_EQ(spy_->count(), 1);
    EXPECT_TRUE(timer_->Running());

    // More requests during the stretch wait; its end lets them count once.
    ASSERT_GT(Flood(kFlood), 5);
    Settle();
    EXPECT_EQ(spy_->count(), 1);
    timer_->End();
    SettleAt(2);
    EXPECT_EQ(spy_->count(), 2);
    EXPECT_TRUE(timer_->Running());
}

TEST_F(ShowRequestFloodTest, OnceTheRequestsStopTheTimerStopsToo) {
    Flood(1);
    SettleAt(1);
    ASSERT_EQ(spy_->count(), 1);
    // The queue is left to drain, one look a stretch: each stretch shows at most once.
    for (int stretch = 0; stretch < 100 && timer_->Running(); ++stretch) {
        const int before = spy_->count();
        timer_->End();
        Settle();
        EXPECT_LE(spy_->count(), before + 1);
    }
    EXPECT_FALSE(timer_->Running()) << "the quiet stretch runs on with no request";
    EXPECT_EQ(spy_->count(), 1);
    const int starts = timer_->starts;
    Settle();
    EXPECT_EQ(timer_->starts, starts);

    // Later, a single request shows at once.
    Flood(1);
    SettleAt(2);
    EXPECT_EQ(spy_->count(), 2);
}

}  // namespace
}  // namespace vel::test
