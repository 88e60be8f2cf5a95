/*
 * Both readers hand their way of fetching the bytes to one helper, which decodes them and turns a
 * thrown error into a message, so callers test Problem instead of catching. An unreadable file can
 * then be renamed aside, which frees its name.
 */
#include "core/NotesStore.h"

#include <exception>
#include <functional>

#include "platform/SharedRead.h"

namespace vel {

namespace {

NotesRead Decode(FileSystem& fs, const std::string& path,
                 const std::function<std::string()>& read) {
    NotesRead notes;
    if (!fs.FileExists(path)) return notes;
    try {
        notes.Records = DecodeNotes(read());
    } catch (const ENotesFormatError& e) {
        notes.Records.clear();
        notes.Problem = path + " is damaged (" + e.what() + ")";
    } catch (const Exception& e) {
        notes.Records.clear();
        notes.Problem =
            e.Detail().empty() ? e.what() : std::string(e.what()) + " (" + e.Detail() + ")";
    } catch (const std::exception& e) {
        notes.Records.clear();
        notes.Problem = e.what();
    }
    return notes;
}

}  // namespace

NotesRead ReadNotes(FileSystem& fs, const std::string& path) {
    return Decode(fs, path, [&] {
        // Asking for one byte past the limit tells a file of exactly the limit from a larger one.
        std::string bytes = fs.ReadFile(path, kMaxNotesFileBytes + 1);
        if (bytes.size() > kMaxNotesFileBytes)
            throw ENotesFormatError("larger than any notes file");
        return bytes;
    });
}

NotesRead ReadNotesShared(FileSystem& fs, const std::string& path) {
    return Decode(fs, path, [&] {
        std::string bytes;
        ReadFileShared(path, [&](std::size_t n) {
            // Refused before the buffer grows to that size.
            if (n > kMaxNotesFileBytes) throw ENotesFormatError("larger than any notes file");
            bytes.resize(n);
            return bytes.data();
        });
        return bytes;
    });
}

std::string KeepNotesAside(FileSystem& fs, const std::string& path) {
    for (int i = 1; i <= 100; ++i) {
        const std::string aside = path + ".unread" + (i == 1 ? "" : "-" + std::to_string(i));
        // Renaming first and looking afterwards leaves no gap in which another file could take the
        // name and be overwritten.
        if (fs.RenameNoReplace(path, aside)) return aside;
        if (!fs.FileExists(aside)) return {};  // the rename failed for another reason
    }
    return {};
}

}  // namespace vel
