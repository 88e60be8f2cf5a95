#pragma once
// Doubles and helpers for the core tests: a view and a timer that record what they
// are asked, expected file bytes built field by field, and a child process that
// holds a file locked.

#include <memory>
#include <string>
#include <vector>

#include "core/SessionCounter.h"
#include "core/TimeRecordsView.h"

namespace vel::test {

class RecordingView final : public TimeRecordsView {
public:
    std::vector<std::string> Calls;

    void UpdateInfo() override { Calls.push_back("UpdateInfo"); }
    void UpdateButtons() override { Calls.push_back("UpdateButtons"); }
    void FillSessionGrid() override { Calls.push_back("FillSessionGrid"); }
    void ShowTickedSession(int index) override {
        Calls.push_back("ShowTickedSession " + std::to_string(index));
    }
    void NotesLeftOut(const std::string& message) override {
        Calls.push_back("NotesLeftOut " + message);
    }
};

class RecordingTimer final : public TickTimer {
public:
    bool On = false;
    std::vector<bool> Switches;

    void SetTicking(bool on) override {
        On = on;
        Switches.push_back(on);
    }
};

// The file's expected bytes: each field as little-endian binary64, written out byte
// by byte rather than copied from memory, so the layout is checked too.
std::string RecordBytes(const std::vector<TSession>& sessions);

// Another process holds path locked until destroyed: POSIX a forked child with an
// exclusive flock (ChildLock_posix.cpp); Windows a share-mode-0 handle (ChildLock_win.cpp).
class ChildLock {
public:
    explicit ChildLock(const std::string& path);
    ~ChildLock();
    ChildLock(const ChildLock&) = delete;
    ChildLock& operator=(const ChildLock&) = delete;

private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace vel::test
