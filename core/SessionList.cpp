#include "core/SessionList.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/LargePages.h"

namespace vel {

namespace {

// SessionCount is 32-bit: a file with more records than that cannot be listed whole.
constexpr std::uint64_t kMaxRecords = std::numeric_limits<std::int32_t>::max();

}  // namespace

SessionList::SessionList(FileSystem& fs, const Clock& clock, std::string appDir)
    : fs_(fs), clock_(clock), appDir_(std::move(appDir)) {}

std::string SessionList::ProjectFileName(const std::string& name) const {
    return vel::ProjectFileName(appDir_, name);
}

namespace {

// Adds sessions [first, last) to the sum. A damaged record's NaN or infinity counts
// as no time, as it is shown, so the other sessions still add up; it is added as
// -0, which leaves the sum as it was, so the loop has no branch.
void AddLengths(CompensatedSum& sum, const TSession* first, const TSession* last) {
    for (; first != last; ++first) {
        const double length = first->SessionLength;
        sum.Add(std::isfinite(length) ? length : -0.0);
    }
}

}  // namespace

ProjectRead ReadProject(FileSystem& fs, const std::string& appDir, const std::string& name,
                        bool largePages) {
    ProjectRead read;
    try {
        if (!IsUsableProjectName(name)) throw EFOpenError(ProjectFileName(appDir, name));
        std::string file = ResolveProjectFile(fs, appDir, name);
        // Ask for one record more than fits, so an oversized file is told apart
        // from one of exactly the largest size.
        // The records are read straight into the new list: TSession is the record
        // as it lies on disk.
        SessionVector loaded;
        fs.ReadFileInto(file, (kMaxRecords + 1) * kRecordSize, kRecordSize,
                        [&](std::size_t size) {
                            if (size / kRecordSize > kMaxRecords) throw EReadError();
                            loaded.resize(size / kRecordSize);
                            // Before the first byte lands: a fresh buffer's page
                            // faults were most of a large read at start.
                            if (largePages)
                                AdviseLargePages(loaded.data(), loaded.size() * kRecordSize);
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
    AddLengths(read.Total, read.Sessions.data(), read.Sessions.data() + read.Sessions.size());
    read.Summed = true;
}

void SessionList::LoadProject(const std::string& name) {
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
    if (read.Error) std::rethrow_exception(read.Error);
    sessions_ = std::move(read.Sessions);
    Touched(0);
    // A sum of every session is the kept prefix up to the end.
    prefix_ = read.Summed ? read.Total : CompensatedSum();
    prefixEnd_ = read.Summed ? sessions_.size() : 0;
    currentProject_ = std::move(read.Name);
    currentFile_ = std::move(read.File);
    RefreshView();
}

void SessionList::RefreshView() {
    if (view_) {
        view_->UpdateInfo();
        view_->UpdateButtons();
        view_->FillSessionGrid();
    }
}

void SessionList::SaveProject() {
    if (currentProject_.empty()) return;
    if (!IsUsableProjectName(currentProject_)) {
        throw EFCreateError(ProjectFileName(currentProject_));
    }
    // The file it was read from, so "Name.VELP" stays that file.
    fs_.ReplaceContents(currentFile_, RecordBytes(sessions_));
    lastSave_ = clock_.Now();
    lastSaveSteady_ = clock_.Steady();
}

int SessionList::InsertSession(TSession session) {
    // A scan, not a binary search: a file read out of order keeps its order, and the
    // session still goes in front of the first begin that is not earlier.
    const auto at = std::find_if(sessions_.begin(), sessions_.end(), [&](const TSession& s) {
        return s.SessionBegin >= session.SessionBegin;
    });
    const auto index = at - sessions_.begin();
    sessions_.insert(at, session);
    Touched(static_cast<std::size_t>(index));
    return static_cast<int>(index);
}

void SessionList::DeleteSession(int index) {
    assert(index >= 0 && index < SessionCount());
    sessions_.erase(sessions_.begin() + index);
    Touched(static_cast<std::size_t>(index));
}

void SessionList::SetSessionLength(int index, double length) {
    assert(index >= 0 && index < SessionCount());
    sessions_[static_cast<std::size_t>(index)].SessionLength = length;
    Touched(static_cast<std::size_t>(index));
    lastChanged_ = static_cast<std::size_t>(index);
}

void SessionList::Touched(std::size_t index) {
    if (index < prefixEnd_) {
        prefix_ = CompensatedSum();
        prefixEnd_ = 0;
    }
}

double SessionList::ProjectTotal() const {
    // The same additions in the same order as a sum from the first session: the
    // kept prefix is that sum's state at prefixEnd_.
    CompensatedSum total = prefix_;
    const TSession* sessions = sessions_.data();
    std::size_t from = prefixEnd_;
    if (lastChanged_ >= from && lastChanged_ < sessions_.size()) {
        AddLengths(total, sessions + from, sessions + lastChanged_);
        prefix_ = total;
        prefixEnd_ = lastChanged_;
        from = lastChanged_;
    }
    AddLengths(total, sessions + from, sessions + sessions_.size());
    return total.Value();
}

void SessionList::Clear() {
    sessions_.clear();
    sessions_.shrink_to_fit();
    Touched(0);
    currentProject_.clear();
    currentFile_.clear();
}

}  // namespace vel
