// Linux tells the core types of a hybrid processor as two perf event sources, each listing its
// processors: /sys/devices/cpu_core/cpus and /sys/devices/cpu_atom/cpus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/processor_pinning.h"

namespace pyrelite {

// "0-3,8,10-11" as the processors it names, ascending; nullopt when it is not such a list.
std::optional<std::vector<std::int32_t>> parse_processor_list(std::string_view text);

// The core types under `root` (/ on a live system); empty unless both lists are there, readable and
// not empty.
std::vector<CoreType> core_types_under(const std::filesystem::path& root);

}  // namespace pyrelite
