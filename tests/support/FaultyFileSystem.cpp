/*
 * Makes chosen operations fail as a test's switches ask and passes the others to the wrapped file
 * system. Files for writing and patching can be handed out in wrappers that run out of space once
 * WriteBudget is used up. The budget is copied when a file is opened, so each file gets the whole
 * of it and a later change does not reach one already open. A negative budget means no limit.
 */
#include "tests/support/FaultyFileSystem.h"

#include "platform/Errors.h"
#include "platform/SystemReason.h"

namespace vel::test {

namespace {

// Stores up to a budget of bytes, then reports the write short.
class BudgetedFile final : public WritableFile {
public:
    BudgetedFile(std::unique_ptr<WritableFile> file, long long budget)
        : file_(std::move(file)), left_(budget) {}
    bool Append(std::string_view data) override {
        // Sorted out before the cast below, which would turn a negative budget into a huge
        // unsigned one.
        if (left_ < 0) return file_->Append(data);
        const auto room = static_cast<unsigned long long>(left_);
        // With 10 bytes left, an append of 16 stores the first 10 and returns false, as a disk
        // that fills up midway does. Nothing is left then, so the next append that is not empty
        // stores nothing and fails too.
        const bool fits = data.size() <= room;
        if (!fits) data = data.substr(0, room);
        left_ -= static_cast<long long>(data.size());
        // Stays set once an append ran short, so FailureReason goes on naming the full disk.
        full_ = full_ || !fits;
        return file_->Append(data) && fits;
    }
    bool Sync() override { return file_->Sync(); }
    bool Close() override { return file_->Close(); }
    std::string FailureReason() const override {
        return full_ ? kReasonDiskFull : file_->FailureReason();
    }

private:
    std::unique_ptr<WritableFile> file_;
    long long left_;
    bool full_ = false;
};

// Overwrites while the budget lasts; a write larger than what is left stores nothing.
class BudgetedPatch final : public PatchableFile {
public:
    BudgetedPatch(std::unique_ptr<PatchableFile> file, long long budget)
        : file_(std::move(file)), left_(budget) {}
    std::uint64_t Size() override { return file_->Size(); }
    bool ReadAt(std::uint64_t offset, std::span<char> out) override {
        return file_->ReadAt(offset, out);
    }
    bool WriteAt(std::uint64_t offset, std::string_view data) override {
        if (left_ >= 0) {
            // Decided anew by each write: with 10 bytes left, a write of 16 is refused and uses up
            // nothing, and a write of 8 after it still goes through and clears the flag.
            full_ = data.size() > static_cast<unsigned long long>(left_);
            if (full_) return false;
            left_ -= static_cast<long long>(data.size());
        }
        return file_->WriteAt(offset, data);
    }
    bool Sync() override { return file_->Sync(); }
    std::string FailureReason() const override {
        return full_ ? kReasonDiskFull : file_->FailureReason();
    }

private:
    std::unique_ptr<PatchableFile> file_;
    long long left_;
    bool full_ = false;
};

}  // namespace

void FaultyFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                    std::uint64_t blockSize,
                                    const std::function<char*(std::size_t)>& destination) {
    if (FailOpens) throw EFOpenError(path);
    FileSystemWrapper::ReadFileInto(path, maxBytes, blockSize, destination);
    // Thrown after the wrapped read has run, so destination may already have been called and its
    // buffer filled when the caller sees the error.
    if (FailReads) throw EReadError();
}

std::unique_ptr<FileHold> FaultyFileSystem::HoldTarget(const std::string& path) {
    // The attempt is counted and announced before a failure is decided, so refused calls show up
    // as well. A callback that sets FailCreates takes effect on this very call.
    ++ReplaceCalls;
    if (OnReplace) OnReplace(path);
    if (FailCreates) throw EFCreateError(path);
    return FileSystemWrapper::HoldTarget(path);
}

std::unique_ptr<WritableFile> FaultyFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                      std::string& tmpPath) {
    auto file = FileSystemWrapper::CreateTemporaryBeside(path, tmpPath);
    // Without a budget the file goes out unwrapped.
    if (WriteBudget < 0) return file;
    return std::make_unique<BudgetedFile>(std::move(file), WriteBudget);
}

bool FaultyFileSystem::RemoveFile(const std::string& path) {
    // The switch is tested first, so a forced failure leaves the file where it is.
    return !FailDeletes && FileSystemWrapper::RemoveFile(path);
}

bool FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    return !FailRenames && FileSystemWrapper::RenameNoReplace(from, to);
}

std::unique_ptr<PatchableFile> FaultyFileSystem::OpenForPatch(const std::string& path) {
    // A save in place counts as a replacement, in the same counter and through the same callback
    // as HoldTarget.
    ++ReplaceCalls;
    if (OnReplace) OnReplace(path);
    if (FailCreates) throw EFCreateError(path);
    auto file = FileSystemWrapper::OpenForPatch(path);
    // Null is passed on as it is, because BudgetedPatch calls its file without checking it.
    if (!file) return nullptr;
    return std::make_unique<BudgetedPatch>(std::move(file), WriteBudget);
}

}  // namespace vel::test
