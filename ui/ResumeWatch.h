#pragma once
// The computer's waking from a sleep, where the system tells of it at once: logind's
// PrepareForSleep(false) on the system bus, Windows' WM_POWERBROADCAST. Elsewhere
// nothing tells, and the next tick finds the sleep (its length is the clocks' own,
// however late it is seen).

#include <QObject>
#include <functional>
#include <memory>

class QDBusConnection;

namespace vel {

class ResumeWatch : public QObject {
public:
    // Starts listening, the first time only: nothing is connected before it matters.
    virtual void Listen() = 0;
};

// This system's watch; resumed is called from the event loop at each wake.
std::unique_ptr<ResumeWatch> MakeResumeWatch(std::function<void()> resumed);

// logind's signal on the bus that bus() gives, connected at the first Listen; no bus
// (a container) leaves it silent.
std::unique_ptr<ResumeWatch> MakeLogindResumeWatch(std::function<QDBusConnection()> bus,
                                                   std::function<void()> resumed);

}  // namespace vel
