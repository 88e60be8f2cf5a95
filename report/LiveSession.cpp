#include "report/LiveSession.h"

namespace vel {

ProjectSessions OpenProjectSessions(const TSessionList& list, const TSessionClock& sessionClock,
                                    const Clock& clock) {
    ProjectSessions project;
    project.Name = list.CurrentProject();
    project.Sessions = std::span<const TSession>(list.Sessions().data(), list.Sessions().size());
    const int index = sessionClock.CurrentIndex();
    if (sessionClock.Running() && index >= 0 && index < list.SessionCount()) {
        project.RunningIndex = index;
        project.RunningLength =
            sessionClock.Paused()
                ? list.Sessions()[static_cast<std::size_t>(index)].SessionLength
                : SteadyToDays(clock.Steady() - sessionClock.SegmentSteadyStart()) +
                      sessionClock.LengthBeforeSegment();
    }
    return project;
}

}  // namespace vel
