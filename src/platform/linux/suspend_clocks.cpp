/*
 * Reads CLOCK_MONOTONIC and then CLOCK_BOOTTIME, each as one signed count of nanoseconds.
 */
#include "platform/suspend_clocks.h"

#include <time.h>

namespace pyrelite {

namespace {

std::int64_t nanoseconds_of(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Widened before multiplying, so the product is 64-bit even where time_t has 32 bits.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

SuspendClockReading read_suspend_clocks() {
    SuspendClockReading reading;
    reading.awake_nanoseconds = nanoseconds_of(CLOCK_MONOTONIC);
    reading.total_nanoseconds = nanoseconds_of(CLOCK_BOOTTIME);
    return reading;
}

}  // namespace pyrelite
