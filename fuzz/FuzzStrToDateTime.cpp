// Any text as the session dialog's begin, read in three users' formats: it either
// fails with the conversion message that quotes it, or gives a value whose own text
// reads back to the same value.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"

namespace {

using namespace vel;

struct Formats {
    FormatSettings Settings;
    bool ShortYears;  // only 1950..2049 survive being written with two digits
};

const Formats kFormats[] = {
    {DefaultFormatSettings(), false},
    {{"dd/mm/yyyy", "h:nn:ss ampm", "h:nn ampm", '/', ':', "AM", "PM"}, false},
    {{"m/d/yy", "hh:nn:ss am/pm", "hh:nn am/pm", '.', '.', "vorm.", "nachm."}, true},
};

[[noreturn]] void Fail(const char* what, const std::string& text, const std::string& detail) {
    std::fprintf(stderr, "%s: '%s' -> '%s'\n", what, text.c_str(), detail.c_str());
    std::abort();
}

void Check(const std::string& text, const Formats& formats) {
    const FormatSettings& fs = formats.Settings;
    TDateTime value = 0;
    try {
        value = StrToDateTime(text, fs);
    } catch (const EConvertError& e) {
        const std::string expected = "'" + text + "' is not a valid date and time";
        // what() is a C string: a NUL typed into the text ends the message there.
        if (std::strcmp(e.what(), expected.c_str()) != 0) Fail("wrong message", text, e.what());
        return;
    }
    if (!std::isfinite(value)) Fail("not finite", text, "");
    if (formats.ShortYears) {
        const int year = DecodeDateTime(value).Year;
        if (year < 1950 || year > 2049) return;
    }
    const std::string shown = DateTimeToStr(value, fs);
    TDateTime back = 0;
    try {
        back = StrToDateTime(shown, fs);
    } catch (const EConvertError&) {
        Fail("own text refused", text, shown);
    }
    if (!(std::fabs(back - value) <= kOneMillisecond)) Fail("reads back changed", text, shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const Formats& formats : kFormats) Check(text, formats);
    return 0;
}
