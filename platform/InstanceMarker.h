#pragma once
// The marker by which a second running copy of the program notices the first.

#include <string>

namespace vel {

class InstanceMarker {
public:
    // Creates or opens the marker called name. POSIX: an exclusively locked,
    // owner-only file of that name in dir (dir empty: UserRuntimeFolder(), and
    // none at all when that is ""); never follows a symbolic link.
    explicit InstanceMarker(const std::string& name = "ApplicationTestMap",
                            const std::string& dir = "");
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;

    // True only when another live process holds a marker of the same name. A marker
    // that could not be made at all counts as "no other copy".
    bool AlreadyExisted() const { return alreadyExisted_; }

    // Lets go of the marker (also done by the destructor and by the process's end).
    void Release();

private:
    bool alreadyExisted_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace vel
