#include "storage/SharedCopy.h"

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Folder.h"
#include "platform/FormatSettings.h"
#include "platform/SharedRead.h"
#include "storage/SharedFolderNames.h"

namespace vel {

namespace {

// Long enough for a copy of a large project to a slow disk, short enough that quitting
// never seems to hang when the shared folder's drive went away.
constexpr auto kStopWait = std::chrono::seconds(2);

bool IsCopied(const std::string& name) {
    const SharedNameKind kind = ClassifySharedName(name);
    return kind == SharedNameKind::Project || kind == SharedNameKind::Notes;
}

std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

std::string UtcNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

std::string SharedCopyStatusText(const SharedCopyStatus& status, bool copying) {
    if (!status.Reachable) {
        return "Shared folder: not reachable since " + TimeToStr(status.UnreachableSince);
    }
    return copying ? "Shared folder: copying" : "Shared folder: up to date";
}

struct SharedCopy::State {
    State(FileSystem& files, const Clock& time, SharedCopyConfig settings, std::string folder)
        : fs(files), clock(time), config(std::move(settings)), machineFolder(std::move(folder)) {}

    FileSystem& fs;
    const Clock& clock;
    const SharedCopyConfig config;
    const std::string machineFolder;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<std::string, bool> pending;  // name -> copy it (true) or remove the copy (false)
    std::map<std::string, bool> retry;    // what failed, tried again with the next work
    bool scanAll = false;
    bool look = false;                               // Look() asked, nothing to copy
    std::chrono::steady_clock::time_point lastWork;  // of the latest work handed in
    bool retryAll = false;  // a whole copy that failed, done again with the next work
    bool busy = false;
    bool stop = false;
    bool finished = false;  // the thread is through with its last round
    SharedCopyStatus status;
    std::function<void()> listener;
    std::thread thread;

    void Run();
    bool Round(std::map<std::string, bool> work, bool all);
    bool LookAgain();
    bool Publish(const SharedCopyStatus& next);
    bool Waits() const { return !pending.empty() || scanAll || look; }
    void Copy(const std::string& name, bool keep);
    std::map<std::string, bool> ScanAll();
    bool SeesConflict();
};

void SharedCopy::State::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stop || Waits(); });
        // Until the saves have paused for a moment.
        while (!stop && std::chrono::steady_clock::now() < lastWork + config.Settle) {
            wake.wait_until(lock, lastWork + config.Settle);
        }
        // At the end, what waits is still copied, once, within the destructor's wait.
        if (stop && pending.empty() && !scanAll) break;
        look = false;
        // Only a look while all went through: whether the folder is still there, no write.
        const bool onlyLook =
            pending.empty() && !scanAll && retry.empty() && !retryAll && status.Reachable;
        std::map<std::string, bool> work = std::move(retry);
        retry.clear();
        for (auto& [name, keep] : pending) work[name] = keep;
        pending.clear();
        const bool all = std::exchange(scanAll, false) || std::exchange(retryAll, false);
        busy = true;
        lock.unlock();
        const bool changed = onlyLook ? LookAgain() : Round(std::move(work), all);
        lock.lock();
        busy = false;
        // After a round of copying too: a window that showed "copying" shows its end.
        if (changed || !onlyLook) {
            if (std::function<void()> notify = listener) {
                lock.unlock();
                notify();
                lock.lock();
            }
        }
        if (!Waits()) idle.notify_all();
        if (stop) break;
    }
    finished = true;
    idle.notify_all();
}

std::map<std::string, bool> SharedCopy::State::ScanAll() {
    std::map<std::string, bool> work;
    for (const DirEntry& e : fs.ListDirectory(config.AppDir)) {
        if (e.IsRegularFile && IsCopied(e.Name)) work[e.Name] = true;
    }
    for (const DirEntry& e : fs.ListDirectory(machineFolder)) {
        if (e.IsRegularFile && IsCopied(e.Name) && !work.count(e.Name)) work[e.Name] = false;
    }
    return work;
}

void SharedCopy::State::Copy(const std::string& name, bool keep) {
    const std::string target = machineFolder + name;
    if (keep) {
        std::string data;
        try {
            data = ReadFileShared(config.AppDir + name);
        } catch (const EFOpenError&) {
            // Gone since it was saved: the copy goes too.
            if (fs.FileExists(config.AppDir + name)) throw;
            keep = false;
        }
        if (keep) {
            fs.ReplaceContents(target, data);
            return;
        }
    }
    if (fs.FileExists(target) && !fs.RemoveFile(target)) throw EFCreateError(target);
}

bool SharedCopy::State::SeesConflict() {
    for (const DirEntry& e : fs.ListDirectory(machineFolder)) {
        if (ClassifySharedName(e.Name) == SharedNameKind::ConflictCopy) return true;
    }
    return false;
}

bool SharedCopy::State::Publish(const SharedCopyStatus& next) {
    std::lock_guard lock(mutex);
    if (next == status) return false;
    status = next;
    return true;
}

bool SharedCopy::State::LookAgain() {
    const std::string shared = WithSeparator(config.SharedFolder);
    if (IsFolder(shared)) return false;
    SharedCopyStatus next;
    {
        std::lock_guard lock(mutex);
        next = status;
        // What went with the folder is copied whole once one is there again.
        retryAll = true;
    }
    next.Reachable = false;
    next.UnreachableSince = clock.Now();
    next.Reason = EFOpenError(shared).what();
    return Publish(next);
}

bool SharedCopy::State::Round(std::map<std::string, bool> work, bool all) {
    SharedCopyStatus next;
    {
        std::lock_guard lock(mutex);
        next = status;
    }
    auto it = work.begin();
    try {
        // The shared folder itself is never made here: where a drive went away, its mount
        // point would take the copy instead.
        const std::string shared = WithSeparator(config.SharedFolder);
        if (!IsFolder(shared)) throw EFOpenError(shared);
        if (!EnsureFolder(machineFolder.substr(0, machineFolder.size() - 1))) {
            throw EFCreateError(machineFolder);
        }
        if (all) {
            // A copy cut short by a crash left its temporary file in our own folder.
            fs.RemoveLeftoverTemporaries(machineFolder);
            for (auto& [name, keep] : ScanAll()) work.try_emplace(name, keep);
            it = work.begin();
        }
        for (; it != work.end(); ++it) Copy(it->first, it->second);
        fs.ReplaceContents(machineFolder + std::string(kMachineDescriptionName),
                           "[Machine]\nFormat=1\nLabel=" + OneLine(config.Label) + "\nVersion=" +
                               OneLine(config.Version) + "\nLastWrite=" + UtcNowText() + "\n");
        next.Reachable = true;
        next.Reason.clear();
        next.ConflictSeen = next.ConflictSeen || SeesConflict();
    } catch (const std::exception& e) {
        if (next.Reachable) next.UnreachableSince = clock.Now();
        next.Reachable = false;
        next.Reason = e.what();
        std::lock_guard lock(mutex);
        for (; it != work.end(); ++it) retry.try_emplace(it->first, it->second);
        if (all) retryAll = true;
    }
    return Publish(next);
}

SharedCopy::SharedCopy(FileSystem& fs, const Clock& clock, SharedCopyConfig config) {
    machineFolder_ = WithSeparator(config.SharedFolder) + config.MachineId + "/";
    state_ = std::make_shared<State>(fs, clock, std::move(config), machineFolder_);
    state_->thread = std::thread([state = state_] { state->Run(); });
    CopyAll();
}

SharedCopy::~SharedCopy() {
    std::unique_lock lock(state_->mutex);
    // A copy stuck past the wait below must call no one who is gone by then.
    state_->listener = nullptr;
    state_->stop = true;
    state_->wake.notify_all();
    const bool ended = state_->idle.wait_for(lock, kStopWait, [this] { return state_->finished; });
    lock.unlock();
    if (ended) {
        state_->thread.join();
    } else {
        state_->thread.detach();
    }
}

const std::string& SharedCopy::MachineFolder() const {
    return machineFolder_;
}

void SharedCopy::FileSaved(const std::string& name) {
    if (!IsCopied(name)) return;
    std::lock_guard lock(state_->mutex);
    state_->pending[name] = true;
    state_->lastWork = std::chrono::steady_clock::now();
    state_->wake.notify_all();
}

void SharedCopy::FileRemoved(const std::string& name) {
    if (!IsCopied(name)) return;
    std::lock_guard lock(state_->mutex);
    state_->pending[name] = false;
    state_->lastWork = std::chrono::steady_clock::now();
    state_->wake.notify_all();
}

void SharedCopy::FileRenamed(const std::string& from, const std::string& to) {
    std::lock_guard lock(state_->mutex);
    if (IsCopied(from)) state_->pending[from] = false;
    if (IsCopied(to)) state_->pending[to] = true;
    state_->lastWork = std::chrono::steady_clock::now();
    state_->wake.notify_all();
}

void SharedCopy::Look() {
    std::lock_guard lock(state_->mutex);
    state_->look = true;
    state_->wake.notify_all();
}

void SharedCopy::CopyAll() {
    std::lock_guard lock(state_->mutex);
    state_->scanAll = true;
    state_->lastWork = std::chrono::steady_clock::now();
    state_->wake.notify_all();
}

SharedCopyStatus SharedCopy::Status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool SharedCopy::Copying() const {
    std::lock_guard lock(state_->mutex);
    return state_->busy || !state_->pending.empty() || state_->scanAll || state_->retryAll ||
           !state_->retry.empty();
}

void SharedCopy::SetStatusListener(std::function<void()> listener) {
    std::lock_guard lock(state_->mutex);
    state_->listener = std::move(listener);
}

bool SharedCopy::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, timeout,
                                 [this] { return !state_->busy && !state_->Waits(); });
}

}  // namespace vel
