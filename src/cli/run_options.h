// The options of `pyrelite-cli run` and their limits: which configurations they ask for, and why
// they cannot run. Checked before anything starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/records.h"
#include "platform/processor_count.h"

namespace pyrelite {

enum class RunMode { single, multi, both };

struct RunOptions {
    RunMode mode = RunMode::multi;
    std::optional<std::int32_t> threads;  // workers of the multi-core run; default: the processors this process may use
    // The image's configuration where it is not the standard one's: a run whose image then differs from
    // the standard image is custom, never recorded or scored as a benchmark (typing a standard value
    // keeps a run standard).
    std::optional<std::int32_t> width, height, samples, depth, tile_size;
    std::vector<std::int32_t> tiles;  // render only these tile indices (a partial run)
    std::string image_path;           // write the final image here as PNG
    bool json = false;                // one JSON object per completed run on `out`
    // With json: the machine's name replaced by a pseudonym salted with `salt` (empty: the salt kept in
    // the user's data folder).
    bool anonymize = false;
    std::string salt;
    bool record_history = true;        // false with --no-history
    bool environment_warnings = true;  // the governor and busy-machine checks before a run; off in tests
    // Runs the mode this many times (with both, single and multi alternate) and summarises them.
    std::optional<std::int32_t> repeat;  // default: once
    // --repeat auto: at least least_auto_runs runs, then until the spread is at most
    // `target_spread_percent` or a cap is reached (`max_runs`, `max_minutes`).
    bool repeat_auto = false;
    double target_spread_percent = 1.5;
    std::int32_t max_runs = 10;
    // A single-core run takes about 20 minutes on a 2 GHz core: the least three stay within the hour.
    double max_minutes = 60.0;
    // Standard tiles on every worker of the run before its clock starts, so that a processor that
    // boosts while cool is measured in its steady state; and a pause before each run of a series after
    // the first. Both 0 by default: published scores keep their meaning.
    double soak_seconds = 0.0;
    double cooldown_seconds = 0.0;
};

// The largest --repeat: a hundred standard runs are days of work already.
inline constexpr std::int32_t max_repeat = 100;
// An automatic series runs at least this many times: two runs say little of their spread.
inline constexpr std::int32_t least_auto_runs = 3;
// The longest soak or cooldown: an hour is more than any processor needs to settle.
inline constexpr double max_settle_seconds = 3600.0;

// The configurations the options ask for, in running order (single before multi for `both`), on a
// machine where this process may use `processors`.
std::vector<BenchmarkConfig> run_configs(const RunOptions& options, const UsableProcessors& processors);

// Why the options cannot run there, or empty. Checked before anything starts.
std::string run_options_error(const RunOptions& options, const UsableProcessors& processors);

// The number of tiles of the image the options ask for (the standard image unless its size or tiling is
// changed); 0 when those options are out of range.
std::int64_t image_tile_count(const RunOptions& options);

// Parses "0,5,990-995" into the tile indices of an image of `tile_count` tiles, sorted, without
// duplicates. Returns false (and says why in `error`) on malformed text or a tile the image does not
// have; the work and memory it takes never exceed what the image's own tiles need.
bool parse_tile_list(std::string_view text, std::int64_t tile_count, std::vector<std::int32_t>& tiles,
                     std::string& error);

}  // namespace pyrelite
