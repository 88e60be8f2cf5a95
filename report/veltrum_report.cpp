// veltrum-report: prints the report of a folder's projects; see --help.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/UserFolder.h"
#include "report/ReportTool.h"
#include "storage/DataFolder.h"

namespace {

// The paper's locale as the C library takes it: LC_ALL, LC_PAPER, LANG.
std::string PaperLocale() {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// The PDF writer lives in a module beside this program, opened only for a PDF:
// a report of any other kind starts without Qt.
bool WritePdf(const vel::Timesheet& sheet, const std::string& path, bool letter,
              std::string& error) {
    using Entry = int (*)(const vel::Timesheet*, const char*, int, char*, std::size_t);
    const std::string file =
        vel::ExtractFilePath(vel::ExecutablePath()) + vel::ModuleFileName("veltrum-pdf");
    static std::unique_ptr<vel::Module> module;
    if (!module) module = vel::OpenModule(file, error);
    if (!module) return false;
    const auto entry = reinterpret_cast<Entry>(module->Find("vel_write_timesheet_pdf"));
    if (!entry) {
        error = file + " is not the PDF writer of this program";
        return false;
    }
    char why[512] = "";
    if (entry(&sheet, path.c_str(), letter ? 1 : 0, why, sizeof why)) return true;
    error = why;
    return false;
}

}  // namespace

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
    const vel::ReportToolContext context{
        vel::DefaultFileSystem(), clock, vel::SystemUtcOffset(), dir, PaperLocale(), WritePdf};
    std::string out, err;
    int status = vel::RunReportTool(args, context, out, err);
    if (!out.empty() && !console.Out(out)) {
        console.Err("veltrum-report: cannot write the output\n");
        if (status == vel::kToolOk) status = vel::kToolUnreadable;
    }
    if (!err.empty()) console.Err(err);
    return status;
}
