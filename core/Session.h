#pragma once
// One work session as it lies in the project file: begin and length, 16 bytes.

#include <bit>
#include <cstddef>

#include "platform/DateTime.h"

namespace vel {

struct TSession {
    TDateTime SessionBegin = 0;   // local time
    double SessionLength = 0;     // days counted, pauses left out
};

static_assert(sizeof(TSession) == 16 && offsetof(TSession, SessionLength) == 8,
              "the project file's records are TSession as it is in memory");
static_assert(std::endian::native == std::endian::little,
              "project files are little-endian binary64");

}  // namespace vel
