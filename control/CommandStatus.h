#pragma once
// What `status` reports of the running copy, and the one JSON line that carries it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DateTime.h"

namespace vel {

struct StatusReport {
    std::string Project;  // empty: none open
    std::string State;    // "idle", "counting" or "paused"
    TDateTime Begin = 0;  // the running session's begin, local wall clock; while running
    double Length = 0;    // the running session's length up to now (days)
    double Total = 0;     // the open project's total, the running session up to now (days)
    std::string Note{};   // the running session's note; while running
};

// Seconds to add to UTC for local time at a UTC instant (seconds since 1970).
using OffsetAt = std::function<int(std::int64_t)>;

// "2026-12-31T23:10:05+01:00": the local wall-clock value with the offset the local
// clock had then.
std::string IsoLocalTime(TDateTime local, const OffsetAt& offsetAt);

// One object on one line: project, state, begin, length and total as text, the
// lengths in whole seconds as numbers, and the running session's note ("" for
// none); what is not there is null.
std::string StatusJson(const StatusReport& report, const OffsetAt& offsetAt);

// A string as a JSON string literal: quotes, backslashes and control characters
// escaped (line breaks and tabs in their two-character forms, so a note's stay
// short), bytes that are not UTF-8 as U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace vel
