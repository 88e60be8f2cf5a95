#pragma once
// The notes of the open project's sessions, held by the list's index of each noted
// session so that they move with it: the session list tells them of every insert
// and removal.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/NotesFile.h"
#include "core/Session.h"

namespace vel {

class SessionNotes {
public:
    struct Entry {
        int Index;
        std::string Text;
    };

    SessionNotes() = default;
    // From entries in rising order of their index, each index once.
    explicit SessionNotes(std::vector<Entry> sorted) : entries_(std::move(sorted)) {}

    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    // In order of the index.
    const std::vector<Entry>& Entries() const { return entries_; }

    // The note of session index; empty when it has none.
    const std::string& Note(int index) const;
    // Sets or (empty text) removes the note of session index.
    void Set(int index, std::string text);
    // Removes and returns the note of session index ("" when none).
    std::string Take(int index);

    // A session was put in at index: notes at index and after move one up.
    void Inserted(int index);
    // The session at index went: its note goes, the later ones move one down.
    void Erased(int index);

    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;  // sorted by Index
    std::vector<Entry>::iterator Find(int index);
};

// The file's records put to the sessions they name (begin and ordinal); a record
// that names no session is counted in orphans and left out. Linear in the list when
// the list is in order of its begin, as the program keeps it.
SessionNotes BindNotes(std::span<const TSession> sessions, std::vector<NoteRecord> records,
                       std::size_t& orphans);

// The notes as the file's records, in the list's order.
std::vector<NoteRecord> NoteRecords(std::span<const TSession> sessions, const SessionNotes& notes);

}  // namespace vel
