#pragma once
// A file held by "another program" for as long as the object lives: POSIX an
// exclusive flock on a descriptor of its own, Windows a handle opened with share
// mode 0. Either keeps this program's own opens of the file from succeeding.

#include <memory>
#include <string>

namespace vel::test {

class HeldFile {
public:
    // Throws std::runtime_error when the file cannot be held.
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace vel::test
