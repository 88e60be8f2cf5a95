#include <windows.h>

#include "platform/DateTime.h"

namespace vel {

TDateTime SystemClock::Now() const {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    DateTimeParts parts;
    parts.Year = local.wYear;
    parts.Month = local.wMonth;
    parts.Day = local.wDay;
    parts.Hour = local.wHour;
    parts.Minute = local.wMinute;
    parts.Second = local.wSecond;
    parts.Millisecond = local.wMilliseconds;
    TDateTime now = 0;
    TryEncodeDateTime(parts, now);
    return now;
}

namespace {

using QueryInterruptTimeFn = VOID(WINAPI*)(PULONGLONG);

// The interrupt time counts on while the machine sleeps (the "unbiased" one does not).
// Windows 10 has it in KernelBase; older systems and hosts without it fall back to
// GetTickCount64, which is the same count in coarser steps.
QueryInterruptTimeFn FindQueryInterruptTime() {
    HMODULE kernelBase = GetModuleHandleW(L"kernelbase.dll");
    if (!kernelBase) return nullptr;
    return reinterpret_cast<QueryInterruptTimeFn>(
        reinterpret_cast<void*>(GetProcAddress(kernelBase, "QueryInterruptTimePrecise")));
}

}  // namespace

SteadyTime SystemClock::Steady() const {
    static const QueryInterruptTimeFn query = FindQueryInterruptTime();
    if (query) {
        ULONGLONG ticks = 0;  // 100 ns each
        query(&ticks);
        return SteadyTime(static_cast<long long>(ticks) * 100);
    }
    return std::chrono::milliseconds(static_cast<long long>(GetTickCount64()));
}

SteadyTime SystemClock::Awake() const {
    // 100 ns since the start, less the time asleep (Windows 7 and later).
    ULONGLONG ticks = 0;
    if (QueryUnbiasedInterruptTime(&ticks)) return SteadyTime(static_cast<long long>(ticks) * 100);
    return Steady();
}

}  // namespace vel
