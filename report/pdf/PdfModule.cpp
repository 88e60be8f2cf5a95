// The entry the report tool finds by name after opening this module: the timesheet
// as PDF, without the tool itself linking Qt.

#include <cstring>
#include <string>

#include "report/pdf/TimesheetPdf.h"

extern "C" __attribute__((visibility("default"))) int vel_write_timesheet_pdf(
    const vel::Timesheet* sheet, const char* path, int letter, char* error, std::size_t errorSize) {
    std::string why;
    const bool done =
        vel::WriteTimesheetPdf(*sheet, path, letter ? vel::Paper::Letter : vel::Paper::A4, why);
    if (!done && errorSize > 0) {
        std::strncpy(error, why.c_str(), errorSize - 1);
        error[errorSize - 1] = '\0';
    }
    return done ? 1 : 0;
}
