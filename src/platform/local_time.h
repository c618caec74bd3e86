// Thread-safe conversion of a calendar time to the local time of day.
#pragma once

#include <ctime>
#include <optional>

namespace pyrelite {

// The local broken-down time of `calendar_time`; nothing when the system cannot convert it.
std::optional<std::tm> to_local_time(std::time_t calendar_time);

}  // namespace pyrelite
