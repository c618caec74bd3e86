// Machine-wide processor times, the raw material of the utilisation graph.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pyrelite {

// Cumulative times over all processors since boot, in the system's unit (clock ticks on Linux).
// Only differences between two readings matter, and only their ratios, so the unit is never
// converted.
struct ProcessorTimes {
    std::uint64_t idle = 0;    // idle and waiting for I/O
    std::uint64_t kernel = 0;  // system, interrupts and soft interrupts, and the idle time as well
    std::uint64_t user = 0;    // user and niced user
};

// The times of the aggregate "cpu" line of /proc/stat; nothing when the line is missing or has
// fewer than the seven fields user, nice, system, idle, iowait, irq, softirq.
std::optional<ProcessorTimes> parse_proc_stat(std::string_view text);

// parse_proc_stat of `root`/proc/stat.
std::optional<ProcessorTimes> read_processor_times(const std::filesystem::path& root);

// This machine's times: /proc/stat on Linux, GetSystemTimes on Windows (in 100 ns units there).
std::optional<ProcessorTimes> read_machine_processor_times();

// Seconds of a monotonic clock with an arbitrary start.
double monotonic_seconds();

}  // namespace pyrelite
