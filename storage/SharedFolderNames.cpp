/*
 * Sorts a bare file name by its spelling alone; no file is opened and no state is kept.
 * ClassifySharedName runs its tests in a fixed order, because one name can pass several: engine
 * and temporary names, conflict copies, the exact description name, then the two extensions. What
 * passes none is Ignored. SharedProjectName cuts the same extensions, also without regard to case,
 * but does not check the kind first.
 */
#include "storage/SharedFolderNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vel {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The length test comes first: without it the subtraction would wrap round and substr would
    // throw for a name shorter than the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        // tolower is undefined for negative values, and bytes above 127, as in UTF-8 names, may be
        // negative in a plain char.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsHexDigits(std::string_view text) {
    // all_of holds for an empty range, so emptiness is ruled out separately.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Syncthing "x.sync-conflict-20261231-120000-ABCDEFG.velp", Dropbox "x (conflicted copy
// 2026-12-31).velp" (also "x (Name's conflicted copy …)"), ownCloud and Nextcloud
// "x_conflict-20261231-120000.velp" and Nextcloud's newer "x (conflicted copy 2026-12-31
// 120000).velp".
bool IsConflictCopy(std::string_view name) {
    return name.find(".sync-conflict-") != std::string_view::npos ||
           name.find("conflicted copy") != std::string_view::npos ||
           name.find("_conflict-") != std::string_view::npos;
}

bool IsEngineOrTemporary(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kMarkers = {
        ".stfolder",      ".stignore",   ".stversions", ".dropbox", ".dropbox.attr",
        ".dropbox.cache", "desktop.ini", ".DS_Store",   "Thumbs.db"};
    if (std::find(kMarkers.begin(), kMarkers.end(), name) != kMarkers.end()) return true;
    // Syncthing's file being pulled, on POSIX and on Windows.
    if (StartsWith(name, ".syncthing.") && EndsWith(name, ".tmp")) return true;
    if (StartsWith(name, "~syncthing~")) return true;
    // This program's own temporary file of a save: ".vel-" and six letters or digits.
    if (name.size() == 11 && StartsWith(name, ".vel-") &&
        std::all_of(name.begin() + 5, name.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
        return true;
    }
    // Nextcloud and ownCloud: their journal, log and a download in progress
    // (".x.velp.~1a2b3c4d").
    if (StartsWith(name, "._sync_") || StartsWith(name, ".sync_") ||
        StartsWith(name, ".owncloudsync.log") || StartsWith(name, ".nextcloudsync.log")) {
        return true;
    }
    if (StartsWith(name, ".")) {
        // ".x.velp.~1a2b3c4d" has its last ".~" at 7, so the digits tested start at 9. A match at
        // 0 is left to the tests below.
        const std::size_t tilde = name.rfind(".~");
        if (tilde != std::string_view::npos && tilde > 0 && IsHexDigits(name.substr(tilde + 2))) {
            return true;
        }
    }
    // Office-style lock files, partial downloads and editors' backups.
    if (StartsWith(name, "~$") || StartsWith(name, ".~lock.")) return true;
    if (EndsWithNoCase(name, ".part") || EndsWithNoCase(name, ".partial") ||
        EndsWithNoCase(name, ".crdownload") || EndsWithNoCase(name, ".tmp") ||
        EndsWith(name, "~")) {
        return true;
    }
    return false;
}

}  // namespace

SharedNameKind ClassifySharedName(std::string_view name) {
    if (IsEngineOrTemporary(name)) return SharedNameKind::Ignored;
    // Comes before the extensions, since "x.sync-conflict-20261231-120000-ABCDEFG.velp" would
    // otherwise pass as a Project.
    if (IsConflictCopy(name)) return SharedNameKind::ConflictCopy;
    if (name == kMachineDescriptionName) return SharedNameKind::Description;
    // A bare ".velp" is five characters with no project name before them, so it falls through to
    // Ignored.
    if (EndsWithNoCase(name, ".velp") && name.size() > 5) return SharedNameKind::Project;
    if (EndsWithNoCase(name, ".velnotes") && name.size() > 9) return SharedNameKind::Notes;
    return SharedNameKind::Ignored;
}

std::string SharedProjectName(std::string_view name) {
    // "Acme.VELP" gives "Acme"; a name with neither extension comes back whole.
    if (EndsWithNoCase(name, ".velp")) return std::string(name.substr(0, name.size() - 5));
    if (EndsWithNoCase(name, ".velnotes")) return std::string(name.substr(0, name.size() - 9));
    return std::string(name);
}

}  // namespace vel
