/*
 * Converts a calendar time to local time; a failed conversion becomes an empty optional.
 */
#include "platform/local_time.h"

namespace pyrelite {

std::optional<std::tm> to_local_time(std::time_t calendar_time) {
    std::tm local{};
    if (localtime_s(&local, &calendar_time) != 0) return std::nullopt;
    return local;
}

}  // namespace pyrelite
