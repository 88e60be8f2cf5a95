// Any bytes as a notes file: either refused as not one, or every record is a note
// the program could have written, the records encode back to exactly those bytes,
// and bound to sessions of the records' begins each note lands on a session of its
// own begin, and written back from there gives the same records again.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/NotesFile.h"
#include "core/SessionNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vel;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<NoteRecord> records;
    try {
        records = DecodeNotes(bytes);
    } catch (const ENotesFormatError&) {
        return 0;
    }
    if (EncodeNotes(records) != bytes) abort();
    std::vector<TSession> sessions;
    for (const NoteRecord& r : records) {
        if (r.Text.empty() || !NoteTextProblem(r.Text).empty()) abort();
        if (CleanNoteText(r.Text) != r.Text) abort();
        // Sessions enough for every ordinal of small files.
        if (r.Ordinal < 4)
            for (std::uint32_t i = 0; i <= r.Ordinal; ++i)
                sessions.push_back({std::bit_cast<double>(r.BeginBits), 0});
    }
    std::size_t orphans = 0;
    const SessionNotes notes = BindNotes(sessions, records, orphans);
    if (notes.Count() + orphans != records.size()) abort();
    for (const SessionNotes::Entry& e : notes.Entries()) {
        if (e.Index < 0 || static_cast<std::size_t>(e.Index) >= sessions.size()) abort();
    }
    std::size_t again = 0;
    const SessionNotes back = BindNotes(sessions, NoteRecords(sessions, notes), again);
    if (again != 0 || back.Count() != notes.Count()) abort();
    for (const SessionNotes::Entry& e : notes.Entries())
        if (back.Note(e.Index) != e.Text) abort();
    return 0;
}
