// What else on the machine sways a benchmark's score: the frequency governor and other load.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pyrelite {

struct BenchmarkEnvironment {
    // The distinct cpufreq scaling governors of the processors, in processor order; empty where the
    // kernel has no frequency scaling (as in most virtual machines).
    std::vector<std::string> governors;
    // The 1-, 5- and 15-minute load averages of /proc/loadavg.
    std::optional<std::array<double, 3>> load_average;
    std::int32_t logical_threads = 0;
};

// The governors and load average from the Linux files under `root`.
BenchmarkEnvironment read_benchmark_environment(const std::filesystem::path& root,
                                                std::int32_t logical_threads);

// This machine's: read_benchmark_environment of "/" on Linux; on Windows, which has neither a
// governor nor a load average, only the logical processors.
BenchmarkEnvironment read_benchmark_environment();

// Load average over the last minute from this share of the logical processors on counts as busy:
// the other work then holds at least half the machine and a multi-core score drops noticeably.
inline constexpr double busy_load_per_thread = 0.5;

// One line per condition that makes a score come out lower or less repeatable than the machine can
// do: a governor other than "performance", or a load average that shows the machine already busy.
// Empty when all is well or nothing can be told.
std::vector<std::string> environment_warnings(const BenchmarkEnvironment& environment);

// "performance" or "performance, powersave"; "N/A" when no governor is known.
std::string governors_text(const std::vector<std::string>& governors);

// "0.52, 0.58, 0.59"; "N/A" when unknown.
std::string load_average_text(const std::optional<std::array<double, 3>>& load_average);

}  // namespace pyrelite
