#pragma once
// A write queue that runs nothing until asked: a test sees what a save left for the
// writer and decides when it runs. Wait runs what is left, as the real one waits for it.

#include <deque>
#include <exception>
#include <functional>
#include <utility>

#include "core/WriteQueue.h"

namespace vel::test {

class ManualWriteQueue final : public WriteQueue {
public:
    void Post(std::function<void()> job) override { jobs_.push_back(std::move(job)); }
    void Wait() override {
        RunAll();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    bool Failed() const override { return failure_ != nullptr; }

    // Runs the jobs handed over, keeping the first failure for Wait.
    void RunAll() {
        while (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            try {
                job();
            } catch (...) {
                if (!failure_) failure_ = std::current_exception();
            }
        }
    }
    std::size_t Pending() const { return jobs_.size(); }

private:
    std::deque<std::function<void()>> jobs_;
    std::exception_ptr failure_;
};

}  // namespace vel::test
