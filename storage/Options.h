#pragma once
// The options beyond the settings record, kept out of its fixed 116 bytes: a small
// text file AppDir + "options.ini" beside it.
//
//   [Away]
//   AskWhenAway=1
//   AwayMinutes=10
//   [Timesheet]
//   Name=Ada Example          (optional: the person a timesheet is for)
//   [Shared]                      (only once a shared folder was chosen)
//   Folder=/home/me/Sync/Veltrum  a folder a sync engine carries; empty: off
//   Machine=3f9c0a1b2d4e5f60      this computer's identity: 16 random hex digits
//   Label=office                  what the reports call this computer

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace vel {

inline constexpr int kMinAwayMinutes = 1;
inline constexpr int kMaxAwayMinutes = 24 * 60;
inline constexpr std::size_t kMaxNameBytes = 200;

struct TOptions {
    bool AskWhenAway = true;        // ask when I was away for more than AwayMinutes
    int AwayMinutes = 10;           // kMinAwayMinutes .. kMaxAwayMinutes
    std::string Name = {};          // one line, at most kMaxNameBytes; "" when not set
    std::string SharedFolder = {};  // where each machine keeps a copy of its projects; "": off
    std::string MachineId = {};     // IsMachineId, or empty while none was made
    std::string MachineLabel = {};  // a line of text; empty: the host name
    bool operator==(const TOptions&) const = default;
};

inline constexpr std::size_t kMachineIdDigits = 16;

// Whether text is a machine identity as MakeMachineId makes one: kMachineIdDigits
// lowercase hex digits, which is also a name every file system takes for a folder.
bool IsMachineId(std::string_view text);

// A new random identity. Throws Exception when the system gives no random numbers.
std::string MakeMachineId();

// The file's text for options, and back. The [Shared] section is written only when it
// holds something, so options that never had a shared folder are the same bytes as
// before. Lines that are not understood are skipped; a value that is missing, out of
// range or not a plain number (or, for Machine, not IsMachineId) keeps its default.
std::string FormatOptions(const TOptions& options);
TOptions ParseOptions(std::string_view text);

class OptionsStore {
public:
    OptionsStore(FileSystem& fs, std::string appDir);

    std::string OptionsFileName() const;

    // The stored options; a file that is missing, cannot be read or is damaged
    // gives the defaults for what it does not tell. Never throws.
    TOptions ReadOptions();

    // Replaces the file as one step; on failure the earlier file stays whole and
    // EFCreateError or EWriteError is thrown.
    void WriteOptions(const TOptions& options);

private:
    FileSystem& fs_;
    std::string appDir_;
};

}  // namespace vel
