#pragma once
// Writes handed to a thread of their own, so that the thread handing them over (the
// GUI's, ticking) never waits for the disk.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vel {

class WriteQueue {
public:
    virtual ~WriteQueue() = default;
    // Hands job over and returns at once; jobs run one at a time in the order handed over.
    virtual void Post(std::function<void()> job) = 0;
    // Returns once every job handed over has run, then rethrows the first exception that
    // one of them threw since the last Wait (the jobs after it still ran). Each failure
    // is thrown once.
    virtual void Wait() = 0;
    // Whether a job threw since the last Wait, without waiting: a failure not yet taken.
    virtual bool Failed() const = 0;
};

// The real one: one thread, started here, that runs every job still handed over before
// it ends with the object. A failure not taken by Wait by then is dropped.
class WriterThread final : public WriteQueue {
public:
    WriterThread();
    ~WriterThread() override;
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    void Post(std::function<void()> job) override;
    void Wait() override;
    bool Failed() const override;

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a job, or the end
    std::condition_variable idle_;  // the queue ran dry
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // a job taken from jobs_ is under way
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once the rest is in place
};

}  // namespace vel
