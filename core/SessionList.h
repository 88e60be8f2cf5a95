#pragma once
// The open project's sessions, in order of their begin, and its file.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ExactSum.h"
#include "core/NotesStore.h"
#include "core/Session.h"
#include "core/SessionNotes.h"
#include "core/TimeRecordsView.h"
#include "core/WriteQueue.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"

namespace vel {

// Leaves elements that are sized in without arguments uninitialised: a project file
// is read straight into the list, so a million records are not zeroed first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};

using SessionVector = std::vector<TSession, UninitialisedAllocator<TSession>>;

// A project's file as read before it is opened (SessionList::OpenRead), so that the
// read can be done ahead on a thread of its own.
struct ProjectRead {
    std::string Name;
    std::string File;  // the file it was read from
    SessionVector Sessions;
    // With Summed, the lengths' sum; else the list sums them when its total is first
    // asked for.
    ExactSum Total;
    bool Summed = false;
    std::exception_ptr Error;  // what the read threw; the rest is then empty
};

// Reads the file of project name (not empty) as LoadProject does, changing no list.
// Never throws: a failure is kept in Error. Plain C++, safe on any thread. With
// largePages the buffer of a large file asks for large pages: in a process just
// started its page faults were most of the read, but a process that has run a while
// reuses memory it already has, and there large pages made a load 1.6 times as long.
ProjectRead ReadProject(FileSystem& fs, const std::string& appDir, const std::string& name,
                        bool largePages = false);

// The lengths' sum, as a project's total is summed whole.
ExactSum SumOfLengths(const SessionVector& sessions);

// Sums a read's lengths into Total, for a read done ahead on a thread of its own, so
// that the first total costs nothing there. Nothing for a failed read.
void SumProjectRead(ProjectRead& read);

class SessionList {
public:
    // appDir ends with the path separator; every project file lies in it.
    SessionList(FileSystem& fs, const Clock& clock, std::string appDir);
    ~SessionList();
    SessionList(const SessionList&) = delete;
    SessionList& operator=(const SessionList&) = delete;

    void SetView(TimeRecordsView* view) { view_ = view; }

    const SessionVector& Sessions() const { return sessions_; }
    std::int32_t SessionCount() const { return static_cast<std::int32_t>(sessions_.size()); }
    const std::string& CurrentProject() const { return currentProject_; }
    TDateTime LastSave() const { return lastSave_; }
    // The steady clock's reading at that save: what the autosave interval counts from.
    SteadyTime LastSaveSteady() const { return lastSaveSteady_; }
    const std::string& AppDir() const { return appDir_; }

    std::string ProjectFileName(const std::string& name) const;

    // Makes name the open project and reads its file ("" closes the project), then
    // refreshes the view. On failure nothing changes: the earlier project, list
    // and LastSave stay as they were, and the error propagates. A notes file that
    // cannot be read never fails the load nor the reading of the notes: the project
    // goes on without its notes, the file is moved aside (KeepNotesAside) and never
    // written over, and the view is told (NotesLeftOut). Notes whose session is gone
    // are left out.
    void LoadProject(const std::string& name);
    // LoadProject(read.Name) with its file already read: read.Error is thrown with
    // nothing changed, as LoadProject's failure.
    void OpenRead(ProjectRead read);

    // Writes the list to the open project's file and stamps LastSave and
    // LastSaveSteady; nothing when no project is open. When the one change since the
    // file was last written or read is one session's length, only that length is
    // written, in place; every other save replaces the file whole. The notes file
    // follows when its notes changed, after the project file (a length written in
    // place changes no note). On failure each file keeps its earlier content, or (a
    // failed write in place) every record as it was but that length, old or new; both
    // stamps keep their old values; the next save replaces the project file whole and
    // writes notes not written.
    void SaveProject();

    // SaveProject for the clock's autosave, so that a tick never waits for the disk: a
    // length to be written in place is checked and its file held here, then written and
    // synced on a thread of the list's own; the call returns before the disk has it,
    // with both stamps set. Every other save is SaveProject's, done here. The next call
    // that saves or loads (and Clear, and the destructor) waits for that write first. A
    // failed write is thrown once, by FinishBackgroundSave or by that next call, which
    // then does nothing else: the file holds every record as it was but that length, old
    // or new, whole; both stamps are back at the save before it, and the next save
    // replaces the file whole.
    void SaveProjectInBackground();
    // Waits for a write that SaveProjectInBackground handed over; throws its failure as
    // said there. Nothing when none is under way.
    void FinishBackgroundSave();
    // Whether that write failed, without waiting: a tick can report it at once.
    bool BackgroundSaveFailed() const { return pending_ && queue_->Failed(); }
    // Where those writes go instead of a thread of the list's own (a test's queue); set
    // before the first of them, and kept alive as long as the list.
    void SetWriteQueue(WriteQueue& queue) { queue_ = &queue; }

    // Puts a session in front of the first one whose begin is not earlier; returns its index.
    int InsertSession(TSession session);

    // 0 <= index < SessionCount().
    void DeleteSession(int index);

    // Rewrites one session's length in place (the clock's tick); 0 <= index < SessionCount().
    void SetSessionLength(int index, double length);

    // Replaces session index by edited, which then takes its sorted place as a
    // delete and an insert would; the note goes with it. Returns its new index.
    int ReplaceSession(int index, TSession edited);

    // The notes are read from the notes file when first asked for (by any call
    // below, or by a change of the list), not by the load: opening a project costs
    // its own read alone. ReadNotes reads them now; nothing once they are read.
    // What a notes file that cannot be read leads to, see LoadProject.
    void ReadNotes() const;
    bool NotesLoaded() const { return !notesPending_; }

    // The note of session index (0 <= index < SessionCount()); "" for none.
    const std::string& Note(int index) const {
        ReadNotes();
        return notes_.Note(index);
    }
    const SessionNotes& Notes() const {
        ReadNotes();
        return notes_;
    }
    // Sets the note of session index ("" removes it); the next save writes it.
    // Throws Exception with NoteTextProblem's words for text that cannot be a
    // note, changing nothing.
    void SetNote(int index, const std::string& text);
    std::string NotesFileName() const;

    // Sum of the lengths (see ExactSum); 0 for an empty list. Summed when first
    // asked for after a load, then kept up to date by every change, so a tick's
    // total costs no sum of the list.
    double ProjectTotal() const;

    // Drops the list and closes the project without writing or refreshing. A length
    // still being written behind is waited for; a failure of it goes with the list.
    void Clear();

private:
    FileSystem& fs_;
    const Clock& clock_;
    std::string appDir_;
    TimeRecordsView* view_ = nullptr;
    SessionVector sessions_;
    std::string currentProject_;
    std::string currentFile_;  // the file the open project was read from
    TDateTime lastSave_ = 0;
    SteadyTime lastSaveSteady_{0};
    // The sum of sessions_' lengths; none after a load until it is asked for, and
    // summed afresh then or when Stale.
    mutable std::optional<ExactSum> total_ = ExactSum();
    // Read on first use (ReadNotes), hence mutable.
    mutable SessionNotes notes_;
    mutable bool notesPending_ = false;  // the open project's notes file is not read yet
    mutable bool notesDirty_ = false;    // notes_ differ from the notes file
    // False while a notes file that could not be read could not be moved aside either.
    mutable bool notesWritable_ = true;
    // What the list holds that its file may not: nothing, one session's length
    // (unsavedIndex_), or more.
    enum class Unsaved { Nothing, OneLength, More };
    Unsaved unsaved_ = Unsaved::More;
    int unsavedIndex_ = 0;
    // The write SaveProjectInBackground handed over, and the stamps of the save before it.
    WriteQueue* queue_ = nullptr;
    std::unique_ptr<WriteQueue> ownQueue_;  // made at the first such write, unless set
    bool pending_ = false;
    TDateTime lastSaveBefore_ = 0;
    SteadyTime lastSaveSteadyBefore_{0};
    void RefreshView();
    bool SaveLengthInPlace();
    void WaitQuietly();
};

}  // namespace vel
