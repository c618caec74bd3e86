// The `info` subcommand: the machine's facts, as the window's system info panel shows them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/processor_count.h"
#include "sysinfo/benchmark_environment.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/system_info.h"

namespace pyrelite {

// Prints the machine's facts as label/value rows, or as one JSON object when json is true. Returns 0.
int run_info_command(bool json, std::ostream& out);

// The facts, the processors this process may use and the benchmark environment (governor, load
// average) as run_info_command prints them.
void write_info(const SystemInfo& info, const BenchmarkEnvironment& environment, const UsableProcessors& processors,
                bool json, std::ostream& out);

// Warnings for a benchmark about to start: governor not "performance", other programs already keeping
// the machine busy, as `meter` measures them over a short window (waiting for the rest of it). Only a
// `scored` run is said to have a score. Empty when all is well.
std::vector<std::string> benchmark_environment_warnings(const OthersLoadMeter& meter, bool scored);

}  // namespace pyrelite
