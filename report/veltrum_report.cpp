// veltrum-report: prints the report of a folder's projects; see --help.
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "report/ReportTool.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // CSV and iCalendar end their lines with CRLF themselves; text mode would double the CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    vel::SystemClock clock;
    const vel::ReportToolContext context{vel::DefaultFileSystem(), clock, vel::SystemUtcOffset(),
                                         vel::ExtractFilePath(vel::ExecutablePath())};
    std::string out, err;
    int status = vel::RunReportTool(args, context, out, err);
    if (!out.empty() && (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() ||
                         std::fflush(stdout) != 0)) {
        std::fputs("veltrum-report: cannot write the output\n", stderr);
        if (status == vel::kToolOk) status = vel::kToolUnreadable;
    }
    if (!err.empty()) std::fputs(err.c_str(), stderr);
    return status;
}
