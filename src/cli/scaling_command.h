// `pyrelite-cli scaling`: how the throughput grows from one worker to every processor this process
// may use. Each point runs the stability test's loop (standard tiles, each checked against its
// reference) for a fixed time, so a point's cost beyond rendering is only starting its workers and
// letting the tiles in progress at the end finish. A profile of the machine, never a score.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/processor_pinning.h"

namespace pyrelite {

// What the plan depends on.
struct MachineShape {
    std::int32_t usable = 1;           // processors this process may use (usable_processors().count)
    std::int32_t logical = 1;          // logical processors of the machine
    std::int32_t physical_cores = 0;   // 0 where unknown
    std::vector<CoreType> core_types;  // empty unless the processor is hybrid and the system says so
};

struct ScalingPoint {
    std::int32_t workers = 1;
    std::string core_type;                 // for a worker held to one core type; empty otherwise
    std::vector<std::int32_t> processors;  // the processors its workers are held to; empty: any

    bool operator==(const ScalingPoint&) const = default;
};

struct ScalingPlan {
    std::vector<ScalingPoint> points;
    // The machine has more logical processors than cores and the process may use all of them: the
    // point at the core count against the one at the full count tells what the second threads add.
    bool smt_uplift = false;
};

// The points of the sweep: `typed` worker counts (1 is always measured, as the base of the speed-up),
// or by default 1, 2, 4, ... up to the usable processors, the physical core count and the usable
// count; then on a hybrid processor, by default, one worker held to each core type.
ScalingPlan scaling_plan(const MachineShape& machine, const std::vector<std::int32_t>& typed = {});

// "1,2,3,4" as worker counts; false with `error` set when it is not a list of counts from 1 to `max`.
bool parse_thread_list(const std::string& text, std::int32_t max, std::vector<std::int32_t>& counts,
                       std::string& error);

struct ScalingOptions {
    std::vector<std::int32_t> threads;  // empty: the default plan
    double seconds = 10.0;              // per point
    bool json = false;                  // one JSON object per point and a summary on `out`; text to `err`

    // For tests, and for nothing a user types.
    std::vector<std::int32_t> tile_order;  // see StressConfig::tile_order
    std::int32_t corrupt_tile = -1;        // see StressConfig::corrupt_tile
    std::optional<MachineShape> machine;   // default: this machine's
};

// Runs the sweep. Returns 0 when every point was measured, 3 when a tile differed (the sweep stops
// there), 130 when cancelled, 1 when a worker failed, 2 for bad options.
int run_scaling_command(const ScalingOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pyrelite
