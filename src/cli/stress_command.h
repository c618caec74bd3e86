// `pyrelite-cli stress`: the stability test, with a status line once a minute and every wrong tile
// reported the moment it is found.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/stress_loop.h"
#include "platform/processor_count.h"
#include "results/stress_records.h"
#include "sysinfo/cpu_sensors.h"

namespace pyrelite {

struct StressOptions {
    double minutes = 10.0;
    std::optional<std::int32_t> threads;  // default: one worker per logical processor this process may use
    bool stop_on_error = false;
    bool json = false;  // one JSON object per status line, per wrong tile and for the summary on `out`

    // For tests, and for nothing a user types.
    std::chrono::milliseconds status_interval{60'000};
    std::vector<std::int32_t> tile_order;  // empty: every standard tile, spread (stress_tile_order)
    std::int32_t corrupt_tile = -1;        // see StressConfig::corrupt_tile
    std::int64_t stop_after_tiles = 0;     // end once this many tiles are checked; 0: by time only
    std::function<CpuSensors()> read_sensors;  // default: this machine's
};

// Why the options cannot run where this process may use `processors`, or empty.
std::string stress_options_error(const StressOptions& options, const UsableProcessors& processors);

// Runs the stability test. Human text goes to `err` with --json and to `out` otherwise. Returns 0 when
// every tile matched, 3 when any differed, 130 when cancelled with none differing, 1 when a worker failed
// or when the test ended before it had checked a single tile (a test that checked nothing passes nothing).
// Workers beyond the logical processors this process may use take turns, one tile per processor at a time.
int run_stress_command(const StressOptions& options, std::ostream& out, std::ostream& err);

// "2 min 00 s  1204 tiles checked  10.10 tiles/s  98.7 % of the first minute's rate  0 errors  clock 2600 MHz
// hottest 78 °C": one status line (the time right-aligned in 9 columns); the relative rate, the clock and
// the temperature only where known.
std::string format_stress_status(const StressStatus& status);

// "WRONG TILE at 12.4 s: tile 1433 (row 23, column 53) differs from the reference; worker 2 rendered
// it on logical processor 5": how a wrong tile is reported, by `stress` and by `scaling`.
std::string mismatch_text(const TileMismatch& mismatch);

}  // namespace pyrelite
