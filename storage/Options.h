#pragma once
// The options beyond the settings record, kept out of its fixed 116 bytes: a small
// text file AppDir + "options.ini" beside it.
//
//   [Away]
//   AskWhenAway=1
//   AwayMinutes=10
//   [Timesheet]
//   Name=Ada Example          (optional: the person a timesheet is for)

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace vel {

inline constexpr int kMinAwayMinutes = 1;
inline constexpr int kMaxAwayMinutes = 24 * 60;
inline constexpr std::size_t kMaxNameBytes = 200;

struct TOptions {
    bool AskWhenAway = true;  // ask when I was away for more than AwayMinutes
    int AwayMinutes = 10;     // kMinAwayMinutes .. kMaxAwayMinutes
    std::string Name = {};    // one line, at most kMaxNameBytes; "" when not set
    bool operator==(const TOptions&) const = default;
};

// The file's text for options, and back. Lines that are not understood are
// skipped; a value that is missing, out of range or not a plain number keeps its default.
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
