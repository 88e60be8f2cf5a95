// A stand-in for a suspend, for bench/process.sh: preloaded (LD_PRELOAD) into the
// program, it adds to CLOCK_BOOTTIME the nanoseconds that the first 8 bytes of the
// file VEL_BOOT_SHIFT_FILE hold, read through a shared mapping at each call, so the
// script can make the boot clock jump ahead of the monotonic one in a running
// process as a suspend does (a time namespace's offsets are fixed once a process
// is in it). Every other clock passes through as it is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime real = nullptr;
const std::atomic<std::int64_t>* shift = nullptr;
std::once_flag once;

void Open() {
    real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const char* path = std::getenv("VEL_BOOT_SHIFT_FILE");
    if (!path) return;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    void* map = mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map != MAP_FAILED) shift = static_cast<const std::atomic<std::int64_t>*>(map);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* ts) {
    std::call_once(once, Open);
    const int result = real(clock, ts);
    if (result != 0 || !shift || (clock != CLOCK_BOOTTIME && clock != CLOCK_BOOTTIME_ALARM))
        return result;
    const std::int64_t ns = ts->tv_nsec + shift->load(std::memory_order_relaxed);
    ts->tv_sec += ns / 1'000'000'000;
    ts->tv_nsec = ns % 1'000'000'000;
    if (ts->tv_nsec < 0) {
        ts->tv_nsec += 1'000'000'000;
        --ts->tv_sec;
    }
    return result;
}
