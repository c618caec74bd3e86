// The machine's processor times on Windows: GetSystemTimes.
#include "sysinfo/processor_times.h"

#include <windows.h>

#include <cstdint>

namespace pyrelite {
namespace {

std::uint64_t filetime_value(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace

std::optional<ProcessorTimes> read_machine_processor_times() {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // The kernel time includes the idle time, as ProcessorTimes expects.
    return ProcessorTimes{filetime_value(idle), filetime_value(kernel), filetime_value(user)};
}

}  // namespace pyrelite
