/*
 * Turns parsed run options into benchmark configurations and gives the reason, as text, when they
 * cannot run. The validator checks single values first, then builds the configurations with the
 * same function the run uses and checks those, so what is checked is what gets rendered. The tile
 * count reuses both steps on the image settings alone. The tile list parser takes such a count as
 * its bound and turns text into sorted, distinct indices. Nothing is kept between calls.
 */
#include "cli/run_options.h"

#include <algorithm>
#include <charconv>

#include "bench/standard_image.h"
#include "bench/worker_count.h"
#include "text/count_text.h"

namespace pyrelite {

namespace {

constexpr std::int32_t max_image_edge = 16384;
constexpr std::int32_t max_samples = 1 << 16;
constexpr std::int32_t max_bounce_depth = 1000;  // ray_color recurses once per bounce
constexpr std::int32_t max_tile_size = 4096;

}  // namespace

std::vector<BenchmarkConfig> run_configs(const RunOptions& o, const UsableProcessors& processors) {
    BenchmarkConfig base = standard_config(1);
    if (o.width) base.width = *o.width;
    if (o.height) base.height = *o.height;
    if (o.samples) base.samples = *o.samples;
    if (o.depth) base.max_depth = *o.depth;
    if (o.tile_size) base.tile_size = *o.tile_size;
    BenchmarkConfig multi = base;
    // Only this copy takes the requested worker count; the single-core configuration keeps its one
    // worker, so in a run of both the two differ in nothing but threads.
    multi.threads = o.threads.value_or(default_workers(processors));
    switch (o.mode) {
        case RunMode::single: return {base};
        case RunMode::multi: return {multi};
        case RunMode::both: return {base, multi};
    }
    return {};
}

std::string run_options_error(const RunOptions& o, const UsableProcessors& processors) {
    struct Limit {
        const char* flag;
        // Refers to the option inside `o`, so an unset value stays distinguishable and is skipped
        // by the loop below.
        const std::optional<std::int32_t>& value;
        std::int32_t max;
    } limits[] = {
        {"--width", o.width, max_image_edge}, {"--height", o.height, max_image_edge},
        {"--samples", o.samples, max_samples}, {"--depth", o.depth, max_bounce_depth},
        {"--tile", o.tile_size, max_tile_size},
        {"--threads", o.threads, max_typed_workers(processors)},
        {"--repeat", o.repeat, max_repeat},
    };
    for (const Limit& l : limits) {
        if (l.value && (*l.value < 1 || *l.value > l.max)) {
            return std::string(l.flag) + " must be between 1 and " + std::to_string(l.max) + ", not " +
                   std::to_string(*l.value);
        }
    }
    if (o.threads && o.mode == RunMode::single) return "--threads cannot be combined with --single (it runs on one worker)";
    // The cap matters only to an automatic series, so an odd value is ignored without one. Below
    // the least number of runs, the series would hit its cap before its spread may be judged.
    if (o.repeat_auto && (o.max_runs < least_auto_runs || o.max_runs > max_repeat)) {
        return "--max-runs must be between " + std::to_string(least_auto_runs) + " and " + std::to_string(max_repeat) +
               ", not " + std::to_string(o.max_runs);
    }
    const struct {
        const char* flag;
        double value, low, high;
    } figures[] = {
        {"--target-spread", o.target_spread_percent, 0.0, 100.0},
        {"--max-minutes", o.max_minutes, 0.0, 10080.0},  // a week
        {"--soak", o.soak_seconds, 0.0, max_settle_seconds},
        {"--cooldown", o.cooldown_seconds, 0.0, max_settle_seconds},
    };
    for (const auto& f : figures) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // rejected too.
        if (!(f.value >= f.low && f.value <= f.high)) {
            return std::string(f.flag) + " must be a number from " + number_text(f.low, "%g") + " to " +
                   number_text(f.high, "%g");
        }
    }
    // Comes after the single limits, so the configurations are built from values already in range.
    // With both modes, each of the two is checked.
    for (const BenchmarkConfig& c : run_configs(o, processors)) {
        if (std::string error = config_error(c); !error.empty()) return error;
        const std::int64_t count = tile_count_for(c.width, c.height, c.tile_size);
        for (std::int32_t index : o.tiles) {
            if (index < 0 || index >= count) {
                return "--tiles: tile " + std::to_string(index) + " does not exist; this image has tiles 0 to " +
                       std::to_string(count - 1);
            }
        }
    }
    return {};
}

std::int64_t image_tile_count(const RunOptions& options) {
    // Copies only what shapes the tiling, so a bad sample count or repeat elsewhere in the options
    // does not turn the count into 0.
    RunOptions image_only;
    image_only.width = options.width;
    image_only.height = options.height;
    image_only.tile_size = options.tile_size;
    if (!run_options_error(image_only, UsableProcessors{}).empty()) return 0;
    const BenchmarkConfig config = run_configs(image_only, UsableProcessors{}).front();
    return tile_count_for(config.width, config.height, config.tile_size);
}

bool parse_tile_list(std::string_view text, std::int64_t tile_count, std::vector<std::int32_t>& tiles,
                     std::string& error) {
    const std::string last_tile = std::to_string(tile_count - 1);
    auto parse_index = [&](std::string_view part, std::int64_t& value) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Digits to the very end that overflow 64 bits are still a whole number, so the message
        // says the tile does not exist rather than calling the text malformed.
        if (ec == std::errc::result_out_of_range && end == part.data() + part.size() && part.front() != '-') {
            error = "--tiles: tile " + std::string(part) + " does not exist; this image has tiles 0 to " + last_tile;
            return false;
        }
        // Also catches an empty part, as in "0,,5", "5-" or a trailing comma, and leftover
        // characters, as in "5x".
        if (ec != std::errc() || end != part.data() + part.size() || value < 0) {
            error = "--tiles: '" + std::string(part) + "' is not a tile index (a whole number from 0)";
            return false;
        }
        if (value >= tile_count) {
            error = "--tiles: tile " + std::to_string(value) + " does not exist; this image has tiles 0 to " + last_tile;
            return false;
        }
        return true;
    };
    // Ranges first, merged, then expanded: repeating a range costs nothing, and the list that comes
    // out holds each of the image's tiles at most once.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        std::int64_t first = 0, last = 0;
        // A leading dash is a sign, not a range: "-5" is parsed whole and refused as a negative
        // index.
        if (dash == std::string_view::npos || dash == 0) {
            if (!parse_index(item, first)) return false;
            last = first;
        } else if (!parse_index(item.substr(0, dash), first) || !parse_index(item.substr(dash + 1), last)) {
            return false;
        } else if (last < first) {
            error = "--tiles: the range '" + std::string(item) + "' runs backwards";
            return false;
        }
        ranges.emplace_back(first, last);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(ranges.begin(), ranges.end());
    // Cleared only once the whole text has parsed, so on failure the caller's list is unchanged.
    tiles.clear();
    std::int64_t next = 0;  // every tile below this one is in `tiles` already, or was never asked for
    for (auto [first, last] : ranges) {
        // For "5-9,0-6,8" the sorted ranges are 0-6, 5-9 and 8-8: the first adds 0 to 6, the
        // second starts at 7 and adds 7 to 9, the third would start at 10 and adds nothing.
        for (std::int64_t i = std::max(first, next); i <= last; ++i) tiles.push_back(static_cast<std::int32_t>(i));
        // The maximum keeps a range lying inside an earlier one from moving the mark back: after
        // 5-9, the range 8-8 leaves it at 10.
        next = std::max(next, last + 1);
    }
    return true;
}

}  // namespace pyrelite
