#pragma once
// The open project as the report sees it: the list the program holds, with the running
// session's length brought up to now between two ticks.

#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "report/Report.h"

namespace vel {

// The open project's sessions (empty name and list when none is open). A counting
// session's length is the clock's segment measured on the steady clock up to now,
// plus what it counted before the segment; a held one keeps its length.
ProjectSessions OpenProjectSessions(const SessionList& list, const SessionCounter& counter,
                                    const Clock& clock);

}  // namespace vel
