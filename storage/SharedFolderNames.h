#pragma once
// The names found in a folder that a sync engine carries between machines: which are
// this program's files, which the engines' own, and which are conflict copies.

#include <string>
#include <string_view>

namespace vel {

// The description of a machine's folder in the shared folder (label, version, last write).
inline constexpr std::string_view kMachineDescriptionName = "machine.ini";

enum class SharedNameKind {
    Project,       // "<name>.velp": a copy of a project
    Notes,         // "<name>.velnotes": the notes beside it
    Description,   // kMachineDescriptionName
    ConflictCopy,  // an engine's copy of a file two machines changed at once
    Ignored,       // an engine's temporary file or marker, ours while written, anything else
};

// What a name in a machine's folder is. Temporary files and markers of Syncthing,
// Nextcloud/ownCloud, Dropbox and OneDrive, and this program's own temporary files, are
// Ignored: never listed, never read. Conflict copies are told apart before anything else,
// since they keep the extension of the file they copy ("x.sync-conflict-…-ABC.velp").
SharedNameKind ClassifySharedName(std::string_view name);

// The project a Project or Notes name stands for ("Acme.velp" -> "Acme").
std::string SharedProjectName(std::string_view name);

}  // namespace vel
