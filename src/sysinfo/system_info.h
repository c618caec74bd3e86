// The facts about the machine that are shown beside the benchmark. Gathered once at start-up by
// probe_system() and probe_gpu(); every field keeps its default when its source cannot be read.
#pragma once

#include <cstdint>
#include <string>

namespace pyrelite {

struct SystemInfo {
    std::string cpu_name;                // processor brand string, leading spaces removed
    std::int32_t physical_cores = 0;     // processor cores
    std::int32_t logical_threads = 0;    // logical processors (hardware threads)
    double base_clock_ghz = 0.0;         // nominal clock
    std::string l1_cache;                // level-1 data cache size, e.g. "48 KB"; "N/A" when none
    std::string l2_cache;                // a level-2 cache, same form
    std::string l3_cache;                // a level-3 cache, same form
    std::string gpu_name;                // UTF-8 name of the graphics adapter with the most memory
    std::uint64_t vram_mb = 0;           // that adapter's dedicated memory in MiB
    bool vram_unknown = false;           // the adapter's driver does not tell its memory (vram_mb is 0)
    std::uint64_t ram_mb = 0;            // total physical memory in MiB
    std::string os_name;                 // product name with version and build
    std::string computer_name;           // host name

    bool operator==(const SystemInfo&) const = default;
};

}  // namespace pyrelite
