// The records that travel through a benchmark run, and the small pure rules around them: how an
// image is cut into tiles, how a tile is seeded, how a time becomes a score, how a run is named
// and dated. Nothing here touches a thread, a clock or a lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bench/run_type.h"

namespace pyrelite {

// What the caller asks the engine to render. The engine copies it, so the caller may discard its
// own copy as soon as the run has started. No defaults: every field is set by whoever builds it.
struct BenchmarkConfig {
    std::int32_t samples;    // samples per pixel
    std::int32_t max_depth;  // maximum bounces per path
    std::int32_t tile_size;  // edge of the square tiles, in pixels
    std::int32_t threads;    // worker threads; 1 makes a single-core run
    std::int32_t width;      // image size in pixels
    std::int32_t height;

    bool operator==(const BenchmarkConfig&) const = default;
};

// A tile's progress only moves forward; a tile skipped by a cancel stays pending.
enum class TileStatus : std::int32_t {
    pending = 0,
    rendering = 1,
    done = 2,
};

struct Tile {
    std::int32_t x;       // leftmost pixel column
    std::int32_t y;       // top pixel row
    std::int32_t width;   // at most the tile size; less only in the last column
    std::int32_t height;  // at most the tile size; less only in the last row
    std::int32_t index;   // position in the tile list
    TileStatus status;
};

// The timed interval as the machine's two clocks saw it, in nanoseconds from each clock's own origin.
// The awake clock stops while the machine is suspended, the total clock keeps counting: the total
// span exceeding the awake span is time the machine slept during the run.
struct IntervalClocks {
    std::int64_t awake_begin = 0, awake_end = 0;
    std::int64_t total_begin = 0, total_end = 0;
};

// The record of one completed run. The default value stands for "no run completed yet".
struct BenchmarkResult {
    RunType type = RunType::single;
    std::int32_t score = 0;
    double time_seconds = 0.0;
    std::int32_t threads = 0;
    std::string date;  // local time at the end of the run, see format_run_date
    IntervalClocks clocks;
};

// Why `config` cannot be run, or an empty text when it can. A run needs at least one worker (any
// number of them: a multi-core run has one for each logical processor, however many), tiles
// and an image of at least one pixel, non-negative sample and bounce counts, and a frame buffer
// whose byte count fits the 32-bit signed range.
std::string config_error(const BenchmarkConfig& config);

// The image cut into tiles, row by row from the top, left to right; tile i has index i. Only the
// last column and the last row are clipped, so no tile is empty and every pixel is covered once.
// An empty image gives no tiles. `tile_size` must be at least 1.
std::vector<Tile> build_tiles(std::int32_t width, std::int32_t height, std::int32_t tile_size);

// The number of tiles build_tiles would make, without making them.
std::int64_t tile_count_for(std::int32_t width, std::int32_t height, std::int32_t tile_size);

// The seed of a tile's own generator: index * 7919 + 42, wrapping in 32 bits. It depends on the
// index alone, so a tile renders the same bytes on whichever thread and in whatever order.
std::uint32_t tile_seed(std::int32_t index);

// A measured interval in seconds, as the score sees it: the nanoseconds as a double times 1e-9.
// That product is not always the exact decimal value (60 s comes out slightly above 60).
double elapsed_seconds(std::int64_t nanoseconds);

// 120000 / seconds, truncated toward zero. A time so short that the score leaves the 32-bit range
// saturates at its maximum; a time that is not positive (not a measurement) scores 0.
std::int32_t compute_score(double seconds);

// More logical processors than any machine has: a run that records more is no run.
inline constexpr std::int32_t max_recorded_threads = 8192;

// Why a run's recorded figures cannot be believed, or empty: an impossible thread count, a run type
// that does not match it, a time that is not a positive number, or a score that is not this program's
// own compute_score of the time or that saturates it (none: a run without a score). The one check of a run read back
// from a history or a results file, whoever reads it.
std::string figures_problem(RunType type, std::int32_t threads, double time_seconds, std::optional<std::int32_t> score);

// The local date and time as "YYYY-MM-DDTHH:MM:SS", 19 characters, no fraction and no zone. Empty
// when the time cannot be converted.
std::string format_run_date(std::time_t calendar_time);

}  // namespace pyrelite
