// What the runner says of a run: before it (the opening line, the run's title) and after it (the
// report as text and as one JSON object per run).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/records.h"
#include "bench/run_verdict.h"
#include "history/history_entry.h"
#include "platform/processor_count.h"
#include "results/run_result.h"
#include "sysinfo/emulation.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/virtual_machine.h"

namespace pyrelite {

// What one finished run produced, as reported to the user and to scripts.
struct RunReport {
    BenchmarkConfig config;
    BenchmarkResult result;
    bool partial = false;
    std::size_t tiles_rendered = 0;
    RunVerdict verdict;
    bool kept_awake = false;  // the system agreed not to suspend during the run
    double soak_seconds = 0.0;      // standard tiles on every worker before the clock started
    double cooldown_seconds = 0.0;  // the pause before the run
    // Where it ran and what disturbed it.
    VirtualMachine virtual_machine;
    Emulation emulation;
    RunConditions conditions;
};

// "Multi-core run: 2 threads, 1920 x 1080, 128 samples, depth 50, 2 of 2040 tiles".
std::string run_title(const BenchmarkConfig& config, std::size_t tiles_rendered, bool partial);

// The report of one run for people: type, threads, time, score or why there is none, the image's check,
// then the energy and what disturbed the run.
void print_report(const RunReport& report, std::ostream& human);

// The same as the line `run --json` prints: what `compare` and scripts read. `system` is the machine's
// facts as the line gives them (its name may be a pseudonym).
RunResult run_result_of(const RunReport& report, const UsableProcessors& processors, const SystemInfo& system);

// The runner's first line: how to cancel and, when the history holds the same run (standard, same
// worker count) on this processor, how long it took last time. Nothing about partial or custom runs,
// which are never recorded.
std::string run_opening_line(const std::vector<BenchmarkConfig>& configs, bool partial,
                             const std::vector<HistoryEntry>& history, std::string_view cpu);

}  // namespace pyrelite
