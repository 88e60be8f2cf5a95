#include "core/WriteQueue.h"

#include <utility>

namespace vel {

WriterThread::WriterThread() : thread_([this] { Run(); }) {}

WriterThread::~WriterThread() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WriterThread::Post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WriterThread::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool WriterThread::Failed() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_ != nullptr;
}

void WriterThread::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !jobs_.empty() || ending_; });
        // The jobs still handed over run before the end: a save's write is never dropped.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        std::exception_ptr failed;
        try {
            job();
        } catch (...) {
            failed = std::current_exception();
        }
        // What the job holds (a file and its lock) goes before Wait returns.
        job = nullptr;
        lock.lock();
        running_ = false;
        if (failed && !failure_) failure_ = failed;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace vel
