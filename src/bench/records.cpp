/*
 * Checks a run's configuration, cuts its image into tiles and turns the measured time into a
 * score. The engine calls config_error before it allocates, sizes its finish order for a full run
 * with tile_count_for and queues what build_tiles makes, so those two must agree on the count.
 * After the run, elapsed_seconds feeds compute_score. figures_problem repeats that computation on
 * recorded runs, so a changed formula makes scores recorded earlier fail.
 */
#include "bench/records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/local_time.h"

namespace pyrelite {

std::string config_error(const BenchmarkConfig& config) {
    if (config.threads < 1) return "threads must be at least 1, got " + std::to_string(config.threads);
    if (config.tile_size < 1) return "tile size must be at least 1, got " + std::to_string(config.tile_size);
    // Tested before the byte count, because two negative sides multiply to a positive one: -100 x
    // -100 would count as 40000 bytes.
    if (config.width < 1 || config.height < 1) {
        return "image size must be at least 1 x 1, got " + std::to_string(config.width) + " x " +
               std::to_string(config.height);
    }
    const std::int64_t bytes = std::int64_t{config.width} * config.height * 4;
    if (bytes > std::numeric_limits<std::int32_t>::max()) {
        return "image " + std::to_string(config.width) + " x " + std::to_string(config.height) +
               " needs " + std::to_string(bytes) + " bytes, more than the 2147483647 a frame may hold";
    }
    if (config.samples < 0) return "samples must not be negative, got " + std::to_string(config.samples);
    if (config.max_depth < 0) return "max depth must not be negative, got " + std::to_string(config.max_depth);
    return {};
}

std::vector<Tile> build_tiles(std::int32_t width, std::int32_t height, std::int32_t tile_size) {
    std::vector<Tile> tiles;
    // A step below 1 would never bring the loops to the far edge.
    if (tile_size < 1) return tiles;
    tiles.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, tile_count_for(width, height, tile_size))));
    std::int32_t index = 0;
    // 64-bit positions: the step past the last row or column may leave the 32-bit range.
    for (std::int64_t y = 0; y < height; y += tile_size) {
        for (std::int64_t x = 0; x < width; x += tile_size) {
            tiles.push_back(Tile{
                .x = static_cast<std::int32_t>(x),
                .y = static_cast<std::int32_t>(y),
                .width = static_cast<std::int32_t>(std::min<std::int64_t>(width - x, tile_size)),
                .height = static_cast<std::int32_t>(std::min<std::int64_t>(height - y, tile_size)),
                .index = index++,
                .status = TileStatus::pending,
            });
        }
    }
    return tiles;
}

std::int64_t tile_count_for(std::int32_t width, std::int32_t height, std::int32_t tile_size) {
    if (width < 1 || height < 1 || tile_size < 1) return 0;
    // Rounds up, so a partial tile counts: 900 rows in tiles of 64 give 963 / 64 = 15, the last
    // only 4 high. The sum is widened first because it may exceed 32 bits.
    const std::int64_t columns = (std::int64_t{width} + tile_size - 1) / tile_size;
    const std::int64_t rows = (std::int64_t{height} + tile_size - 1) / tile_size;
    return columns * rows;
}

std::uint32_t tile_seed(std::int32_t index) {
    // Cast before multiplying, since only unsigned overflow is defined to wrap. Tile 2 gets 15880.
    return static_cast<std::uint32_t>(index) * 7919u + 42u;
}

double elapsed_seconds(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) * 1e-9;
}

std::int32_t compute_score(double seconds) {
    // Negated so that NaN, which fails every comparison, also scores 0 instead of reaching the
    // cast.
    if (!(seconds > 0.0)) return 0;
    const double score = 120000.0 / seconds;
    // Converting a double outside the int32 range is undefined, so saturate first.
    if (!(score < 2147483648.0)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(score);
}

std::string figures_problem(RunType type, std::int32_t threads, double time_seconds,
                            std::optional<std::int32_t> score) {
    if (threads < 1 || threads > max_recorded_threads) {
        return "an impossible thread count (" + std::to_string(threads) + ")";
    }
    if (type != run_type_for(threads)) {
        return std::string("a ") + display_name(type) + " run on " + std::to_string(threads) +
               (threads == 1 ? " thread" : " threads");
    }
    // The first test refuses NaN too; infinity passes it and needs the second.
    if (!(time_seconds > 0.0) || !std::isfinite(time_seconds)) return "its time is not a positive number";
    // The time must keep its full precision: 60000000000 ns becomes slightly more than 60 and
    // scores 1999, while a time rounded to 60 gives 2000 and is refused.
    if (score) {
        if (*score <= 0) return "a score of zero or less";
        // A time so short that the score saturates is no measurement (1e-300 s scores the most there is).
        if (*score == std::numeric_limits<std::int32_t>::max()) return "a score beyond any measurement";
        // The score is the program's own function of the time, truncation included: nothing else passes.
        if (*score != compute_score(time_seconds)) return "score does not match its time";
    }
    return {};
}

std::string format_run_date(std::time_t calendar_time) {
    const std::optional<std::tm> local = to_local_time(calendar_time);
    if (!local) return {};
    char text[64];
    // Returns 0 if the text does not fit, which makes the result empty.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &*local);
    return std::string(text, length);
}

}  // namespace pyrelite
