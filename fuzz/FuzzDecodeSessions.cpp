// Any bytes as a project file: decoding keeps every whole record byte for byte,
// every length and begin formats as text, a text of a non-negative length reads
// back to the same text, and inserting the records keeps a sorted list sorted.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/DurationText.h"
#include "core/ProjectFile.h"
#include "core/SessionList.h"
#include "platform/Errors.h"

namespace {

using namespace vel;

// The list is only filled in memory here; nothing may reach a file.
class NoFiles final : public FileSystem {
public:
    void ReadFileInto(const std::string&, std::uint64_t, std::uint64_t,
                      const std::function<char*(std::size_t)>&) override {
        abort();
    }
    std::unique_ptr<FileHold> HoldTarget(const std::string&) override { abort(); }
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string&, std::string&) override {
        abort();
    }
    bool RenameReplacing(const std::string&, const std::string&) override { abort(); }
    bool SyncFolder(const std::string&) override { abort(); }
    bool FileExists(const std::string&) override { abort(); }
    std::vector<DirEntry> ListDirectory(const std::string&) override { abort(); }
    bool RemoveFile(const std::string&) override { abort(); }
    bool RenameNoReplace(const std::string&, const std::string&) override { abort(); }
    int RemoveLeftoverTemporaries(const std::string&) override { abort(); }
};

class StillClock final : public Clock {
public:
    TDateTime Now() const override { return 0; }
    SteadyTime Steady() const override { return SteadyTime(0); }
    SteadyTime Awake() const override { return SteadyTime(0); }
};

void CheckText(double days) {
    const std::string text = DurationToStr(days);
    if (text.find("h ") == std::string::npos) abort();
    // Hours beyond 32 bits cannot be read back; the rest must round-trip.
    if (!(days >= 0 && days < 2e9 / 24)) return;
    if (DurationToStr(StrToDuration(text)) != text) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<TSession> sessions = DecodeSessions(bytes);
    if (sessions.size() != size / kRecordSize) abort();
    if (EncodeSessions(sessions) != bytes.substr(0, sessions.size() * kRecordSize)) abort();

    NoFiles files;
    StillClock clock;
    SessionList list(files, clock, "/nowhere/");
    for (const TSession& s : sessions) {
        CheckText(s.SessionLength);
        CheckText(s.SessionBegin);
        if (std::isnan(s.SessionBegin)) continue;  // NaN has no place in an order
        const int index = list.InsertSession(s);
        if (index < 0 || index >= list.SessionCount()) abort();
    }
    const auto& listed = list.Sessions();
    const auto earlier = [](const TSession& a, const TSession& b) {
        return a.SessionBegin < b.SessionBegin;
    };
    if (!std::is_sorted(listed.begin(), listed.end(), earlier)) abort();
    return 0;
}
