// Any text as the session dialog's length: it reads as a finite, non-negative span
// or fails with a conversion error, and the span's own text reads back to itself.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/DurationText.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double days = 0;
    try {
        days = vel::StrToDuration(text);
    } catch (const vel::EConvertError&) {
        return 0;
    }
    if (!std::isfinite(days) || days < 0) abort();
    if (days >= 2e9 / 24) return 0;  // its hours would not read back as 32 bits
    const std::string shown = vel::DurationToStr(days);
    if (vel::DurationToStr(vel::StrToDuration(shown)) != shown) abort();
    return 0;
}
