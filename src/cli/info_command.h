// The `info` subcommand: the machine's facts, as the window's system info panel shows them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sysinfo/benchmark_environment.h"
#include "sysinfo/system_info.h"

namespace pyrelite {

// Prints the machine's facts as label/value rows, or as one JSON object when json is true. Returns 0.
int run_info_command(bool json, std::ostream& out);

// The facts and the benchmark environment (governor, load average) as run_info_command prints them.
void write_info(const SystemInfo& info, const BenchmarkEnvironment& environment, bool json,
                std::ostream& out);

// The fields of SystemInfo under their own names. Texts that are not valid UTF-8 (a host name or an
// os-release value can be any bytes) have the bad bytes replaced by U+FFFD, so the object can
// always be serialised.
nlohmann::json system_info_json(const SystemInfo& info);

// Warnings for a benchmark about to start: governor not "performance", machine already busy (load
// average against the logical processors). Empty when all is well. Reads a few small files only.
std::vector<std::string> benchmark_environment_warnings();

}  // namespace pyrelite
