#pragma once
// Reading and writing a project's notes file (see NotesFile.h).

#include <string>
#include <vector>

#include "core/NotesFile.h"
#include "platform/FileSystem.h"

namespace vel {

struct NotesRead {
    std::vector<NoteRecord> Records;
    // Why a notes file that is there gave no notes ("" when it gave them, or when
    // there is none): the records are then empty.
    std::string Problem;
};

// Reads the notes file at path, locked as the project file is read. Never throws:
// a missing file is no notes; any other failure is kept in Problem.
NotesRead ReadNotes(FileSystem& fs, const std::string& path);

// The same without a lock, for a reader beside the running program (ReadFileShared).
NotesRead ReadNotesShared(FileSystem& fs, const std::string& path);

// Moves a notes file that could not be read out of the way, never over another
// file: to path + ".unread", or ".unread-2", ".unread-3"... Returns the new path,
// or "" when it could not be moved (it then stays where it is).
std::string KeepNotesAside(FileSystem& fs, const std::string& path);

}  // namespace vel
