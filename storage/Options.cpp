/*
 * Turns the options into the text of a small ini file and back, and reads and replaces that file
 * as a whole. Parsing starts from the defaults and changes a field only when its line passes the
 * test for that key, so a bad value costs that one option and the rest still load. The store holds
 * no options between calls. A caller that changes one option has to start from what ReadOptions
 * gave, or WriteOptions puts defaults in place of the others; comments and unknown keys do not
 * survive a write.
 */
#include "storage/Options.h"

#include <utility>

#include "platform/Errors.h"
#include "platform/MachineInfo.h"

namespace vel {

namespace {

// Far more than the file ever holds; a huge file is read no further.
constexpr std::uint64_t kMaxOptionsBytes = 64 * 1024;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Digits only, at most five of them; anything else is not a number here.
bool ReadCount(std::string_view text, int& value) {
    // Five digits end at 99999, so the sum below cannot overflow. On any refusal value is left as
    // the caller had it.
    if (text.empty() || text.size() > 5) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

}  // namespace

bool IsMachineId(std::string_view text) {
    return text.size() == kMachineIdDigits &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string MakeMachineId() {
    // Each random byte gives two hex digits, so 16 digits take 8 bytes.
    return RandomHex(kMachineIdDigits / 2);
}

namespace {

// A value stays on its one line: line breaks would start keys of their own.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::string FormatOptions(const TOptions& options) {
    std::string text = "[Away]\nAskWhenAway=" + std::string(options.AskWhenAway ? "1" : "0") +
                       "\nAwayMinutes=" + std::to_string(options.AwayMinutes) + "\n";
    if (!options.Name.empty()) text += "[Timesheet]\nName=" + options.Name + "\n";
    // One filled field is enough to write all three lines, so the machine keeps its identity in
    // the file while the folder is empty and sharing is off.
    if (!options.SharedFolder.empty() || !options.MachineId.empty() ||
        !options.MachineLabel.empty()) {
        text += "[Shared]\nFolder=" + OneLine(options.SharedFolder) +
                "\nMachine=" + OneLine(options.MachineId) +
                "\nLabel=" + OneLine(options.MachineLabel) + "\n";
    }
    return text;
}

TOptions ParseOptions(std::string_view text) {
    TOptions options;
    std::string_view section;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a line break takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // "[Away]" has 6 characters, and the 4 from index 1 give "Away". A header without its
            // closing bracket clears the section, so the keys after it are skipped instead of
            // landing in the section before.
            section = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : "";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        // Only the first equals sign splits the line: "Folder=/a=b" gives the folder "/a=b".
        const std::string_view value = Trim(line.substr(equals + 1));
        if (section == "Timesheet" && key == "Name") {
            if (value.size() <= kMaxNameBytes) options.Name = std::string(value);
            continue;
        }
        if (section == "Shared") {
            if (key == "Folder") options.SharedFolder = value;
            if (key == "Machine" && IsMachineId(value)) options.MachineId = value;
            if (key == "Label") options.MachineLabel = value;
            continue;
        }
        if (section != "Away") continue;
        int number = 0;
        // When a key is repeated, the last acceptable value wins: 10 and then 5000 leaves
        // AwayMinutes at 10, as 5000 is above 1440.
        if (key == "AskWhenAway" && ReadCount(value, number) && number <= 1) {
            options.AskWhenAway = number == 1;
        } else if (key == "AwayMinutes" && ReadCount(value, number) && number >= kMinAwayMinutes &&
                   number <= kMaxAwayMinutes) {
            options.AwayMinutes = number;
        }
    }
    return options;
}

OptionsStore::OptionsStore(FileSystem& fs, std::string appDir)
    : fs_(fs), appDir_(std::move(appDir)) {}

std::string OptionsStore::OptionsFileName() const {
    return appDir_ + "options.ini";
}

TOptions OptionsStore::ReadOptions() {
    const std::string path = OptionsFileName();
    if (!fs_.FileExists(path)) return TOptions{};
    try {
        return ParseOptions(fs_.ReadFile(path, kMaxOptionsBytes, 1));
    } catch (const Exception&) {
        // Locked or not a regular file: the options are only a convenience.
        return TOptions{};
    }
}

void OptionsStore::WriteOptions(const TOptions& options) {
    fs_.ReplaceContents(OptionsFileName(), FormatOptions(options));
}

}  // namespace vel
