// Any bytes as the settings file: a file shorter than the record fills its start and
// fails with a read error; a longer one reads its first 116 bytes, the name never
// reaches past its field, and writing the record back gives those bytes again (with
// a damaged name length stored as the field's 100).

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Autostart.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "storage/Settings.h"

namespace {

using namespace vel;

class NoAutostart final : public AutostartStore {
public:
    void SetEntry(const std::string&, const std::string&, const std::string&) override {}
    void RemoveEntry(const std::string&) override {}
};

// One folder for the whole run, in memory where the system offers it: every write is
// flushed to disk, which a real disk would make slow.
class RunFolder {
public:
    RunFolder() {
        const char* base = std::getenv("TMPDIR");
        if (!base || !*base) base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vel-fuzz-settings-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern + "/";
    }
    ~RunFolder() {
        ::unlink((path_ + "settings").c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void WriteWhole(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static RunFolder folder;
    static NoAutostart autostart;
    NativeFileSystem files;
    SettingsStore store(files, folder.Path(), autostart, "/nowhere/veltrum");

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteWhole(store.SettingsFileName(), bytes);

    constexpr std::size_t kRecord = sizeof(TSettings);
    TSettings settings;
    try {
        store.ReadSettings(settings);
    } catch (const EReadError&) {
        if (size >= kRecord) std::abort();
        // What there was still lies at the start of the record.
        if (std::memcmp(&settings, data, size) != 0) std::abort();
        return 0;
    }  // any other failure escapes, and libFuzzer reports it with its message
    if (size < kRecord) std::abort();
    if (std::memcmp(&settings, data, kRecord) != 0) std::abort();
    if (settings.LastProject().size() > kLastProjectCapacity) std::abort();

    store.WriteSettings(settings);
    std::string expected(bytes.substr(0, kRecord));
    if (data[0] > kLastProjectCapacity) expected[0] = static_cast<char>(kLastProjectCapacity);
    if (files.ReadFile(store.SettingsFileName()) != expected) std::abort();
    return 0;
}
