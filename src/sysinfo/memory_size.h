// The machine's physical memory.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pyrelite {

// MemTotal of `root`/proc/meminfo in whole MiB (bytes shifted right by 20); 0 when it cannot be read.
std::uint64_t read_ram_mb(const std::filesystem::path& root);

}  // namespace pyrelite
