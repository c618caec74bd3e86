// What else on the machine sways a benchmark's score: the frequency governor and other load.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/emulation.h"
#include "sysinfo/virtual_machine.h"

namespace pyrelite {

struct BenchmarkEnvironment {
    // The distinct cpufreq scaling governors of the processors, in processor order; empty where the
    // kernel has no frequency scaling (as in most virtual machines).
    std::vector<std::string> governors;
    // The 1-, 5- and 15-minute load averages of /proc/loadavg, as facts to show. They count this
    // program's own work too, such as the run that has just finished, so they warn of nothing.
    std::optional<std::array<double, 3>> load_average;
    std::int32_t logical_threads = 0;
    // The share of the machine's processor time, 0 to 1, that other programs used over a short window
    // just before a run (OthersLoadMeter); nothing where it was not measured.
    std::optional<double> others_busy_share;
    // Where the run happens: a guest of a hypervisor, an emulator. Unknown until read.
    VirtualMachine virtual_machine;
    Emulation emulation;
    // The package energy counter a run would read ("intel-rapl:0"), or why there is none, as
    // energy_line says it ("not available (needs permission: ...)"); empty until read.
    std::string energy_meter;
};

// The governors and load average from the Linux files under `root`.
BenchmarkEnvironment read_benchmark_environment(const std::filesystem::path& root,
                                                std::int32_t logical_threads);

// This machine's: read_benchmark_environment of "/" on Linux; on Windows, which has neither a
// governor nor a load average, only the logical processors.
BenchmarkEnvironment read_benchmark_environment();

// Other programs using this share of the machine's processor time count as a busy machine: they then
// hold at least half of it and a multi-core run slows down noticeably.
inline constexpr double busy_share_of_others = 0.5;
// How long the other programs' share is measured before a run: long enough for the processors'
// counters (often in hundredths of a second) to tell, short beside any run.
inline constexpr double busy_window_seconds = 0.5;

// What is about to start, whose words a warning takes: a run with a score, a run with a time only (a
// custom image, a spot check), or a stability test, which has neither.
enum class WarnedOf { scored_run, timed_run, stability_test };

// One line per condition that makes a run come out slower or less repeatable than the machine can
// do, or a stability test load the processor less than it could: a governor other than
// "performance", or other programs already keeping the machine busy. Empty when all is well or
// nothing can be told.
std::vector<std::string> environment_warnings(const BenchmarkEnvironment& environment,
                                              WarnedOf what = WarnedOf::scored_run);

// "performance" or "performance, powersave"; "N/A" when no governor is known.
std::string governors_text(const std::vector<std::string>& governors);

// "0.52, 0.58, 0.59"; "N/A" when unknown.
std::string load_average_text(const std::optional<std::array<double, 3>>& load_average);

}  // namespace pyrelite
