#include "tests/support/FaultyFileSystem.h"

#include "platform/Errors.h"

namespace vel::test {

void FaultyFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                    std::uint64_t blockSize,
                                    const std::function<char*(std::size_t)>& destination) {
    if (FailOpens) throw EFOpenError(path);
    real_.ReadFileInto(path, maxBytes, blockSize, destination);
    if (FailReads) throw EReadError();
}

void FaultyFileSystem::ReplaceContents(const std::string& path, std::string_view data) {
    ++ReplaceCalls;
    if (FailCreates) throw EFCreateError(path);
    if (WriteBudget >= 0 && data.size() > static_cast<unsigned long long>(WriteBudget)) {
        // A short write never reaches the target: the real replace is atomic.
        throw EWriteError();
    }
    real_.ReplaceContents(path, data);
}

bool FaultyFileSystem::RemoveFile(const std::string& path) {
    return !FailDeletes && real_.RemoveFile(path);
}

bool FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    return !FailRenames && real_.RenameNoReplace(from, to);
}

}  // namespace vel::test
