#include "core/SessionList.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/LargePages.h"
#include "platform/SystemReason.h"

namespace vel {

namespace {

// SessionCount is 32-bit: a file with more records than that cannot be listed whole.
constexpr std::uint64_t kMaxRecords = std::numeric_limits<std::int32_t>::max();

std::string_view FieldBytes(const double& field) {
    return std::string_view(reinterpret_cast<const char*>(&field), sizeof field);
}

std::uint64_t LengthOffset(std::size_t index) {
    return index * kRecordSize + offsetof(TSession, SessionLength);
}

}  // namespace

SessionList::SessionList(FileSystem& fs, const Clock& clock, std::string appDir)
    : fs_(fs), clock_(clock), appDir_(std::move(appDir)) {}

SessionList::~SessionList() {
    WaitQuietly();
}

std::string SessionList::ProjectFileName(const std::string& name) const {
    return vel::ProjectFileName(appDir_, name);
}

ExactSum SumOfLengths(const SessionVector& sessions) {
    ExactSum sum;
    sum.AddEach(sessions.data(), sessions.data() + sessions.size(),
                [](const TSession& s) { return s.SessionLength; });
    return sum;
}

ProjectRead ReadProject(FileSystem& fs, const std::string& appDir, const std::string& name,
                        bool largePages) {
    ProjectRead read;
    try {
        if (!IsUsableProjectName(name))
            throw EFOpenError(ProjectFileName(appDir, name), kReasonBadName);
        std::string file = ResolveProjectFile(fs, appDir, name);
        // Ask for one record more than fits, so an oversized file is told apart
        // from one of exactly the largest size.
        // The records are read straight into the new list: TSession is the record
        // as it lies on disk.
        SessionVector loaded;
        fs.ReadFileInto(file, (kMaxRecords + 1) * kRecordSize, kRecordSize, [&](std::size_t size) {
            if (size / kRecordSize > kMaxRecords) {
                throw EReadError(
                    file, LargerThanReason("a project can hold (" + std::to_string(kMaxRecords) +
                                           " sessions)"));
            }
            loaded.resize(size / kRecordSize);
            // Before the first byte lands: a fresh buffer's page
            // faults were most of a large read at start.
            if (largePages) AdviseLargePages(loaded.data(), loaded.size() * kRecordSize);
            return reinterpret_cast<char*>(loaded.data());
        });
        read.Name = name;
        read.File = std::move(file);
        read.Sessions = std::move(loaded);
    } catch (...) {
        read = ProjectRead{};
        read.Error = std::current_exception();
    }
    return read;
}

void SumProjectRead(ProjectRead& read) {
    if (read.Error || read.Summed) return;
    read.Total = SumOfLengths(read.Sessions);
    read.Summed = true;
}

void SessionList::LoadProject(const std::string& name) {
    FinishBackgroundSave();
    if (name.empty()) {
        Clear();
        RefreshView();
    } else {
        OpenRead(ReadProject(fs_, appDir_, name));
    }
}

void SessionList::OpenRead(ProjectRead read) {
    // Nothing changes before the whole file is in: a failed load leaves the
    // earlier project, so no later save can write its list into this file.
    FinishBackgroundSave();
    if (read.Error) std::rethrow_exception(read.Error);
    sessions_ = std::move(read.Sessions);
    // Unless summed ahead, the total waits until it is first asked for: a load
    // costs its read.
    total_ = read.Summed ? std::optional<ExactSum>(read.Total) : std::nullopt;
    notes_.Clear();
    notesPending_ = true;
    notesDirty_ = false;
    notesWritable_ = true;
    currentProject_ = std::move(read.Name);
    currentFile_ = std::move(read.File);
    unsaved_ = Unsaved::Nothing;
    RefreshView();
}

void SessionList::ReadNotes() const {
    if (!notesPending_) return;
    notesPending_ = false;
    const std::string file = NotesFileName();
    vel::NotesRead read = vel::ReadNotes(fs_, file);
    std::size_t orphans = 0;
    notes_ = BindNotes(std::span<const TSession>(sessions_.data(), sessions_.size()),
                       std::move(read.Records), orphans);
    // The next save writes the file without them.
    notesDirty_ = orphans > 0;
    if (read.Problem.empty()) return;
    const std::string aside = KeepNotesAside(fs_, file);
    notesWritable_ = !aside.empty();
    if (view_)
        view_->NotesLeftOut("The notes of project '" + currentProject_ + "' could not be read: " +
                            read.Problem + ". The project goes on without them; " +
                            (aside.empty() ? "the file stays as it is and no note is saved into it"
                                           : "the file is kept as " + aside));
}

std::string SessionList::NotesFileName() const {
    return vel::NotesFileName(appDir_, currentProject_);
}

void SessionList::SetNote(int index, const std::string& text) {
    assert(index >= 0 && index < SessionCount());
    ReadNotes();
    if (std::string problem = NoteTextProblem(text); !problem.empty()) throw Exception(problem);
    if (notes_.Note(index) == text) return;
    notes_.Set(index, text);
    notesDirty_ = true;
}

int SessionList::ReplaceSession(int index, TSession edited) {
    assert(index >= 0 && index < SessionCount());
    ReadNotes();
    std::string note = notes_.Take(index);
    DeleteSession(index);
    const int at = InsertSession(edited);
    if (!note.empty()) notes_.Set(at, std::move(note));
    return at;
}

void SessionList::RefreshView() {
    if (view_) {
        view_->UpdateInfo();
        view_->UpdateButtons();
        view_->FillSessionGrid();
    }
}

void SessionList::SaveProject() {
    FinishBackgroundSave();
    if (currentProject_.empty()) return;
    if (!IsUsableProjectName(currentProject_)) {
        throw EFCreateError(ProjectFileName(currentProject_), kReasonBadName);
    }
    if (!(unsaved_ == Unsaved::OneLength && SaveLengthInPlace())) {
        // The file it was read from, so "Name.VELP" stays that file.
        fs_.ReplaceContents(currentFile_, RecordBytes(sessions_));
    }
    unsaved_ = Unsaved::Nothing;
    if (notesDirty_ && notesWritable_) {
        const std::string file = NotesFileName();
        // No notes and no file: nothing to write.
        if (!notes_.Empty() || fs_.FileExists(file))
            fs_.ReplaceContents(
                file, EncodeNotes(NoteRecords(
                          std::span<const TSession>(sessions_.data(), sessions_.size()), notes_)));
        notesDirty_ = false;
    }
    lastSave_ = clock_.Now();
    lastSaveSteady_ = clock_.Steady();
}

bool SessionList::SaveLengthInPlace() {
    // A tick's save costs one record's write at any size of the project. The file must
    // still be the one last written: its size, and the session's begin before the length.
    const auto index = static_cast<std::size_t>(unsavedIndex_);
    const TSession& session = sessions_[index];
    try {
        return fs_.PatchContents(currentFile_, sessions_.size() * kRecordSize, LengthOffset(index),
                                 FieldBytes(session.SessionBegin),
                                 FieldBytes(session.SessionLength));
    } catch (...) {
        // Old or new, that length is all that may differ; a whole file settles it.
        unsaved_ = Unsaved::More;
        throw;
    }
}

void SessionList::SaveProjectInBackground() {
    FinishBackgroundSave();
    // Notes are written whole after the project file: that save is done here.
    if (unsaved_ != Unsaved::OneLength || currentProject_.empty() ||
        !IsUsableProjectName(currentProject_) || (notesDirty_ && notesWritable_)) {
        SaveProject();
        return;
    }
    const auto index = static_cast<std::size_t>(unsavedIndex_);
    const TSession& session = sessions_[index];
    const std::uint64_t offset = LengthOffset(index);
    std::unique_ptr<PatchableFile> file;
    try {
        // The checks cost no wait for the disk (the page just ahead of the length is
        // the one the last save wrote); the write and its sync may.
        file = fs_.OpenPatchTarget(currentFile_, sessions_.size() * kRecordSize, offset,
                                   FieldBytes(session.SessionBegin), sizeof(double));
    } catch (...) {
        unsaved_ = Unsaved::More;
        throw;
    }
    if (!file) {
        unsaved_ = Unsaved::More;
        SaveProject();
        return;
    }
    if (!queue_) {
        ownQueue_ = std::make_unique<WriterThread>();
        queue_ = ownQueue_.get();
    }
    lastSaveBefore_ = lastSave_;
    lastSaveSteadyBefore_ = lastSaveSteady_;
    unsaved_ = Unsaved::Nothing;
    lastSave_ = clock_.Now();
    lastSaveSteady_ = clock_.Steady();
    pending_ = true;
    // A shared pointer, as std::function copies what it holds; the only copy is the queue's.
    queue_->Post([held = std::shared_ptr<PatchableFile>(std::move(file)), path = currentFile_,
                  offset, data = std::string(FieldBytes(session.SessionLength))] {
        FileSystem::WritePatch(*held, path, offset, data);
    });
}

void SessionList::FinishBackgroundSave() {
    if (!pending_) return;
    pending_ = false;
    try {
        queue_->Wait();
    } catch (...) {
        // As a failed save in place: a whole file settles that length, and the autosave
        // is due again at once.
        unsaved_ = Unsaved::More;
        lastSave_ = lastSaveBefore_;
        lastSaveSteady_ = lastSaveSteadyBefore_;
        throw;
    }
}

void SessionList::WaitQuietly() {
    try {
        FinishBackgroundSave();
    } catch (...) {
        // Nobody is left to tell: the file holds the old length or the new one.
    }
}

int SessionList::InsertSession(TSession session) {
    // The notes are bound to the list as it was read.
    ReadNotes();
    // A scan, not a binary search: a file read out of order keeps its order, and the
    // session still goes in front of the first begin that is not earlier.
    const auto at = std::find_if(sessions_.begin(), sessions_.end(), [&](const TSession& s) {
        return s.SessionBegin >= session.SessionBegin;
    });
    const auto index = at - sessions_.begin();
    sessions_.insert(at, session);
    unsaved_ = Unsaved::More;
    if (!notes_.Empty()) {
        notes_.Inserted(static_cast<int>(index));
        notesDirty_ = true;
    }
    if (total_) total_->Add(session.SessionLength);
    return static_cast<int>(index);
}

void SessionList::DeleteSession(int index) {
    assert(index >= 0 && index < SessionCount());
    ReadNotes();
    if (total_) total_->Remove(sessions_[static_cast<std::size_t>(index)].SessionLength);
    sessions_.erase(sessions_.begin() + index);
    unsaved_ = Unsaved::More;
    if (!notes_.Empty()) {
        notes_.Erased(index);
        notesDirty_ = true;
    }
}

void SessionList::SetSessionLength(int index, double length) {
    assert(index >= 0 && index < SessionCount());
    double& kept = sessions_[static_cast<std::size_t>(index)].SessionLength;
    if (total_) {
        total_->Remove(kept);
        total_->Add(length);
    }
    kept = length;
    if (unsaved_ == Unsaved::Nothing) {
        unsaved_ = Unsaved::OneLength;
        unsavedIndex_ = index;
    } else if (unsaved_ == Unsaved::OneLength && unsavedIndex_ != index) {
        unsaved_ = Unsaved::More;
    }
}

double SessionList::ProjectTotal() const {
    if (!total_ || total_->Stale()) total_ = SumOfLengths(sessions_);
    return total_->Value();
}

void SessionList::Clear() {
    WaitQuietly();
    sessions_.clear();
    sessions_.shrink_to_fit();
    total_ = ExactSum();
    currentProject_.clear();
    currentFile_.clear();
    unsaved_ = Unsaved::More;
    notes_.Clear();
    notesPending_ = false;
    notesDirty_ = false;
    notesWritable_ = true;
}

}  // namespace vel
