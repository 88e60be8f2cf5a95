#pragma once
// The lock by which one running copy owns its data folder for its whole run, so
// that two copies never write one folder, whatever the runtime folder says.

#include <string>

namespace vel {

// The lock's file in the data folder: no project listing shows it (it does not end
// in ".velp"; hidden on Windows) and the clean-up of leftover temporary files leaves
// it alone. It stays when the lock goes.
inline constexpr char kDataFolderLockName[] = ".veltrum.lock";

class DataFolderLock {
public:
    enum class Outcome {
        Held,           // this copy holds it until Release or the process's end
        HeldByAnother,  // another live process holds it: end as a second copy does
        Unavailable,    // the file cannot be made or opened (a folder that takes no file)
    };

    // Takes the lock on dir + kDataFolderLockName, never waiting. POSIX: an exclusive
    // flock on an owner-only file, created if missing, no symbolic link followed.
    // Windows: the file opened with share mode 0 (created hidden if missing).
    explicit DataFolderLock(const std::string& dir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Outcome Result() const { return outcome_; }
    bool HeldByAnother() const { return outcome_ == Outcome::HeldByAnother; }

    // Lets go of the lock; the file stays.
    void Release();

private:
    Outcome outcome_ = Outcome::Unavailable;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace vel
