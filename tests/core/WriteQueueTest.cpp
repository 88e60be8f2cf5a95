// The writer thread: jobs run in order on a thread of their own, Wait waits for them
// and brings back the first failure once, and the end runs what is still handed over.
#include "core/WriteQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vel {
namespace {

TEST(WriterThreadTest, RunsJobsInOrderOnItsOwnThreadAndWaitBringsBackTheFirstFailureOnce) {
    WriterThread writer;
    std::vector<int> ran;  // touched by the writer alone until Wait returns
    std::vector<std::thread::id> threads;
    for (int i = 1; i <= 4; ++i) {
        writer.Post([&, i] {
            ran.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (i == 2 || i == 3) throw std::runtime_error("job " + std::to_string(i));
        });
    }
    try {
        writer.Wait();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "job 2");
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    for (const std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_FALSE(writer.Failed());
    writer.Wait();  // told once
}

TEST(WriterThreadTest, FailedTellsAFailureBeforeWait) {
    WriterThread writer;
    writer.Post([] { throw std::runtime_error("disk"); });
    // A second job's run proves the first is over, without Wait.
    std::promise<void> after;
    writer.Post([&] { after.set_value(); });
    after.get_future().wait();
    // The failure is noted before the next job starts.
    EXPECT_TRUE(writer.Failed());
    EXPECT_THROW(writer.Wait(), std::runtime_error);
    EXPECT_FALSE(writer.Failed());
}

TEST(WriterThreadTest, TheEndRunsTheJobsStillHandedOver) {
    std::vector<int> ran;
    {
        WriterThread writer;
        for (int i = 1; i <= 3; ++i) writer.Post([&, i] { ran.push_back(i); });
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace vel
