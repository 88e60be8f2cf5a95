// veltrum-report: prints the report of a folder's projects; see --help.
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/ConsoleOutput.h"
#include "platform/Paths.h"
#include "platform/UserFolder.h"
#include "report/ReportTool.h"
#include "storage/DataFolder.h"

int main(int argc, char** argv) {
    // UTF-8 in and out on every system; on Windows the output code page is UTF-8
    // while the tool runs and CSV's CRLF goes out as it is.
    vel::ConsoleOutput console;
    const std::vector<std::string> args = vel::ProgramArguments(argc, argv);
    vel::SystemClock clock;
    // The folder the program keeps its files in: beside it, or the user's own.
    const std::string dir =
        vel::ChooseDataFolder(vel::DefaultFileSystem(), vel::ExtractFilePath(vel::ExecutablePath()),
                              vel::UserDataFolder(), false)
            .Dir;
    const vel::ReportToolContext context{vel::DefaultFileSystem(), clock, vel::SystemUtcOffset(),
                                         dir};
    std::string out, err;
    int status = vel::RunReportTool(args, context, out, err);
    if (!out.empty() && !console.Out(out)) {
        console.Err("veltrum-report: cannot write the output\n");
        if (status == vel::kToolOk) status = vel::kToolUnreadable;
    }
    if (!err.empty()) console.Err(err);
    return status;
}
