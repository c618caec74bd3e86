// The lines of `pyrelite-cli scaling --json`: one for each point of the sweep, then the summary.
// Each kind's struct, writer and reader sit side by side, so that the command writes what `report`
// reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pyrelite {

// {"event": "point", ...}: one worker count measured.
struct ScalingPointRecord {
    std::int64_t workers = 1;
    std::string core_type;  // for a worker held to one core type; empty otherwise
    std::int64_t tiles_checked = 0;
    double weighted_tiles = 0.0;  // the tiles checked, each weighted by its cost
    double weighted_tiles_per_second = 0.0;
    double speed_up = 0.0;       // the rate over one unheld worker's; 0 where that was not measured
    double efficiency = 0.0;     // the speed-up per worker
    double seconds = 0.0;        // from starting the workers to the last one ending
    double setup_seconds = 0.0;  // building the scene and starting the workers, before the first tile

    bool operator==(const ScalingPointRecord&) const = default;
};

nlohmann::json scaling_point_json(const ScalingPointRecord& point);
// None when a figure is missing or impossible.
std::optional<ScalingPointRecord> read_scaling_point(const nlohmann::json& line);

// One worker held to each core type of a hybrid processor: its rate.
struct CoreTypeRate {
    std::string core_type;
    double tiles_per_second = 0.0;

    bool operator==(const CoreTypeRate&) const = default;
};

// {"event": "summary", ...}: the machine and how the sweep ended.
struct ScalingSummary {
    std::string version;
    std::int64_t usable_processors = 0;
    std::int64_t logical_processors = 0;
    std::int64_t physical_cores = 0;  // 0 where unknown
    std::string result;               // "complete", "fail", "cancelled" or "error"
    // What every logical processor gives over one worker per core, where the sweep measured both.
    std::optional<double> smt_uplift;
    std::vector<CoreTypeRate> core_type_rates;  // as "<type>_core_tiles_per_second" members

    bool operator==(const ScalingSummary&) const = default;
};

nlohmann::json scaling_summary_json(const ScalingSummary& summary);
std::optional<ScalingSummary> read_scaling_summary(const nlohmann::json& line);

}  // namespace pyrelite
