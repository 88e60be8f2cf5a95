#pragma once
// One work session as it lies in the project file: begin and length, 16 bytes.

#include <bit>
#include <cstddef>
#include <type_traits>

#include "platform/DateTime.h"

namespace vel {

// Kept trivial (no member initialisers) so a list of a million can be read from the
// file into uninitialised storage; write TSession{} for a zero session.
struct TSession {
    TDateTime SessionBegin;  // local time
    double SessionLength;    // days counted, pauses left out
};

static_assert(std::is_trivial_v<TSession>);
static_assert(sizeof(TSession) == 16 && offsetof(TSession, SessionLength) == 8,
              "the project file's records are TSession as it is in memory");
static_assert(std::endian::native == std::endian::little,
              "project files are little-endian binary64");

}  // namespace vel
