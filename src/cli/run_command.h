// `pyrelite-cli run` and `pyrelite-cli verify`: benchmark runs from a terminal or a script.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "cli/run_options.h"

namespace pyrelite {

// Runs the benchmark as asked. Human text (progress, results, warnings) goes to `err` with --json and to
// `out` otherwise; JSON lines go to `out`. Returns the exit status.
int run_benchmark_command(const RunOptions& options, std::ostream& out, std::ostream& err);

// `pyrelite-cli verify`: renders an evenly spread ~2 % of the standard image's tiles on every logical
// processor this process may use and compares them with the reference digests. Records nothing.
int run_verify_command(std::ostream& out, std::ostream& err);

// The tiles `verify` renders: every 50th tile of the standard image, from tile 0.
std::vector<std::int32_t> verify_sample_tiles();

}  // namespace pyrelite
