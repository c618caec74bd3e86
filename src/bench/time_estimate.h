// How long a run has left, judged by the work its finished tiles held rather than by their number.
//
// The tiles of the fixed scene cost very different amounts: a tile of open sky traces one ray a
// sample, a tile of the glass and metal spheres about four. The run queues tiles from the top row,
// so the first tenth of a run is mostly sky and a count of tiles says a run is much further along
// than it is. The relative cost of every tile of the standard image was measured once (the rays it
// traces; perf/tile_costs remakes the table), and a run's speed is judged on the cost it has done.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/records.h"

namespace pyrelite {

// The relative cost of each tile of the standard image, in tile order: the rays each traces at
// full quality. The same on every machine.
std::span<const std::uint32_t> standard_tile_costs();

// Standard tile `index`'s cost over the average tile's: what a tile counts for in a rate of tiles
// per second that cheap sky and costly glass count in fairly (the whole image weighs its tile count).
double standard_tile_weight(std::int32_t index);

// The expected relative cost of each tile a run of `config` renders, in the order the engine queues
// them: the listed tiles in increasing order, or every tile when `only_tiles` is empty. Any image of
// the scene shows the same picture, so a tile of another size or tiling costs what its part of the
// picture costs in the standard image, per pixel, times its pixels.
std::vector<double> run_tile_costs(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles = {});

// "12.3 s" below a minute, "1 min 04 s", "1 h 02 min 03 s" from an hour on.
std::string format_duration(double seconds);

// Estimates the time left of one run from the tiles it has finished and the time it has taken so far.
class TimeLeftEstimator {
public:
    explicit TimeLeftEstimator(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles = {});

    // The share of the run's work done when `tiles_done` tiles have finished, from 0 to 1. The tiles
    // being rendered (the next one for each worker, as the queue is taken in order) count as half done.
    double fraction_done(std::int32_t tiles_done) const;

    // The seconds left when `tiles_done` tiles have finished after `elapsed_seconds`; nothing before
    // the first tile has finished (there is no speed to go by yet) or once every tile has.
    std::optional<double> seconds_left(std::int32_t tiles_done, double elapsed_seconds) const;

    std::int32_t tile_count() const { return static_cast<std::int32_t>(cumulative_.size()) - 1; }

private:
    std::vector<double> cumulative_;  // [k]: the cost of the first k tiles in queue order
    std::int32_t workers_;
};

}  // namespace pyrelite
