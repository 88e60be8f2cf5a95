// Any bytes as a project file, opened the way the program opens one: LoadProject
// through a file system in memory, under any name, its extension in either case.
// A usable name loads every whole record byte for byte, shows its total as text and
// saves back exactly those records to the same file; an unusable one fails with the
// file error and leaves the project open before it as it was.
//
// Input: a flags byte (bit 0: the file's extension is in capitals), a name length
// byte, the name, then the file's bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "core/DurationText.h"
#include "core/ProjectFile.h"
#include "core/SessionList.h"
#include "platform/Errors.h"
#include "tests/support/InMemoryFileSystem.h"

namespace {

using namespace vel;

class StillClock final : public Clock {
public:
    TDateTime Now() const override { return 46000.5; }
    SteadyTime Steady() const override { return SteadyTime(0); }
    SteadyTime Awake() const override { return SteadyTime(0); }
};

constexpr const char* kAppDir = "/app/";

std::set<std::string> Names(const test::InMemoryFileSystem& fs) {
    std::set<std::string> names;
    for (const auto& [path, content] : fs.Files) names.insert(path);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool capitals = (data[0] & 1) != 0;
    const std::size_t nameLength = data[1] % 64;
    if (size < 2 + nameLength) return 0;
    const std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    const std::string_view content(reinterpret_cast<const char*>(data + 2 + nameLength),
                                   size - 2 - nameLength);

    test::InMemoryFileSystem fs;
    StillClock clock;
    SessionList list(fs, clock, kAppDir);
    const std::string earlier(32, '\x01');
    fs.Files[std::string(kAppDir) + "Earlier.velp"] = earlier;
    list.LoadProject("Earlier");

    std::string file = ProjectFileName(kAppDir, name);
    if (capitals && !fs.Files.count(file)) file = file.substr(0, file.size() - 5) + ".VELP";
    fs.Files[file] = std::string(content);
    const std::string expected(content);

    bool failed = false;
    try {
        list.LoadProject(name);
    } catch (const EFOpenError&) {
        failed = true;
    }

    if (name.empty()) {
        if (failed || !list.CurrentProject().empty() || list.SessionCount() != 0) abort();
        return 0;
    }
    if (!IsUsableProjectName(name)) {
        // Refused before any file is looked at; the earlier project stays whole.
        if (!failed || list.CurrentProject() != "Earlier" || list.SessionCount() != 2) abort();
        return 0;
    }
    if (failed || list.CurrentProject() != name) abort();
    const std::size_t records = expected.size() / kRecordSize;
    if (static_cast<std::size_t>(list.SessionCount()) != records) abort();
    if (records && std::memcmp(list.Sessions().data(), expected.data(), records * kRecordSize)) {
        abort();
    }
    if (DurationToStr(list.ProjectTotal()).find("h ") == std::string::npos) abort();

    // Saved to the file it came from, whatever the extension's case, with the records
    // only; no file is added or left behind.
    const std::set<std::string> before = Names(fs);
    list.SaveProject();
    if (Names(fs) != before) abort();
    if (fs.Files.at(file) != expected.substr(0, records * kRecordSize)) abort();
    return 0;
}
