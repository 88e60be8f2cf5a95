/*
 * Builds the report's view of the open project, giving the running session a length measured up to
 * this moment instead of the stored one.
 */
#include "report/LiveSession.h"

namespace vel {

ProjectSessions OpenProjectSessions(const SessionList& list, const SessionCounter& counter,
                                    const Clock& clock) {
    ProjectSessions project;
    project.Name = list.CurrentProject();
    // Sessions and Notes point into the list rather than copy it, so the list must outlive the
    // result and stay unchanged while it is used.
    project.Sessions = std::span<const TSession>(list.Sessions().data(), list.Sessions().size());
    project.Notes = &list.Notes();
    const int index = counter.CurrentIndex();
    if (counter.Running() && index >= 0 && index < list.SessionCount()) {
        project.RunningIndex = index;
        project.RunningLength = counter.Paused()
                                    ? list.Sessions()[static_cast<std::size_t>(index)].SessionLength
                                    : SteadyToDays(clock.Steady() - counter.SegmentSteadyStart()) +
                                          counter.LengthBeforeSegment();
    }
    return project;
}

}  // namespace vel
