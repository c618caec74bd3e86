// Preloaded into the runner by its tests: a machine that sleeps 30 s between any two readings of
// the clock that counts a suspend (CLOCK_BOOTTIME), and never otherwise. The runner then sees every
// timed interval interrupted by a suspend of exactly 30 s, without a machine that can suspend.
#include <dlfcn.h>
#include <time.h>

#include <atomic>

namespace {

std::atomic<long> boot_clock_readings{0};

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    using ClockGettime = int (*)(clockid_t, timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && clock == CLOCK_BOOTTIME) now->tv_sec += 30 * boot_clock_readings++;
    return result;
}
