#pragma once
// A forked child that runs a function while the test waits for it, with two pipes so
// the test knows when the child is ready and can tell it when to end.

#include <sys/types.h>

#include <functional>

namespace vel::test {

class ChildProcess {
public:
    // Forks; the child runs setUp, signals that it is ready, waits to be let go, and ends
    // with setUp's return value as its exit status. Returns once the child is ready.
    explicit ChildProcess(const std::function<int()>& setUp);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lets the child end and returns its exit status (-1 when it did not exit normally).
    int Finish();

private:
    pid_t pid_ = -1;
    int goFd_ = -1;
    int status_ = -1;
};

// Forks a child that runs body and ends with its return value; waits for it.
int RunInChild(const std::function<int()>& body);

}  // namespace vel::test
