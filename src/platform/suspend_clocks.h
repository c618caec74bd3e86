// The two clocks that tell whether the machine slept: one stops while the machine is suspended, the
// other keeps counting through a suspend. Over an interval, the second running ahead of the first is
// time the machine spent asleep.
#pragma once

#include <cstdint>

namespace pyrelite {

struct SuspendClockReading {
    std::int64_t awake_nanoseconds = 0;  // stops during a suspend (Linux CLOCK_MONOTONIC; Windows unbiased interrupt time)
    std::int64_t total_nanoseconds = 0;  // counts a suspend too (Linux CLOCK_BOOTTIME; Windows interrupt time)
};

// Both clocks, read one right after the other. Each has an origin of its own: only differences
// between two readings of the same clock mean anything.
SuspendClockReading read_suspend_clocks();

}  // namespace pyrelite
