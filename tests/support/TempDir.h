#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::test {

// A new, empty folder of its own under the system's temporary folder (no trailing
// separator); TempDir_posix.cpp and TempDir_win.cpp make it.
std::string MakeFreshFolder();

class TempDir {
public:
    TempDir();
    // A new folder named name inside parent, removed with everything in it: what a
    // test writes beside it by mistake lands in parent, not in the shared temporary folder.
    TempDir(const TempDir& parent, std::string_view name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, with a trailing "/": usable as AppDir.
    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + std::string(name); }

    void Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;  // "" when missing
    bool Exists(std::string_view name) const;
    // Makes name a file of size zero bytes that takes no room on the disk (sparse),
    // however little room is left; throws when the system refuses.
    // TempDir_posix.cpp and TempDir_win.cpp make it.
    void WriteSparse(std::string_view name, std::uint64_t size) const;

private:
    std::string path_;
};

}  // namespace vel::test
