#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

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

private:
    std::string path_;
};

}  // namespace vel::test
