#pragma once
// A file system that passes every call on to another one: the base of the test
// doubles, which change only the calls they are about. Doubles stack, one wrapping
// another, so their faults add up.

#include "platform/ForwardingFileSystem.h"

namespace vel::test {

class FileSystemWrapper : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    // The failure is the target's; the entries are this double's own ListDirectory, which
    // a double may change.
    bool ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                       std::string& reason) override {
        if (!Target().ReadDirectory(dir, entries, reason)) return false;
        entries = ListDirectory(dir);
        return true;
    }
};

}  // namespace vel::test
