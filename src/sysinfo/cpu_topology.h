// The processors that Linux lists under /sys/devices/system/cpu, and how many cores they form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pyrelite {

// The numbers N of the cpuN directories under `root`/sys/devices/system/cpu, ascending.
std::vector<int> cpu_numbers(const std::filesystem::path& root);

// The number of cores among the online processors: the distinct lists of hardware threads
// (topology/thread_siblings_list), or where a processor has none, the distinct (package, cluster,
// core) numbers. A processor whose "online" file is absent counts as online (cpu0 usually has
// none); one without readable topology is left out. 0 when nothing can be read.
std::int32_t count_physical_cores(const std::filesystem::path& root);

}  // namespace pyrelite
