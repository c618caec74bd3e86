// The lines of `pyrelite-cli stress --json`: a status line at each interval, a line for each wrong
// tile the moment it is found, and the summary every test ends with. Each kind's struct, writer and
// reader sit side by side, so that the command writes what `report` reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "bench/stress_loop.h"
#include "results/run_result.h"
#include "sysinfo/cpu_sensors.h"

namespace pyrelite {

// {"event": "status", ...}: where the test stands.
struct StressStatus {
    double elapsed_seconds = 0.0;
    std::int64_t tiles_checked = 0;
    double tiles_per_second = 0.0;        // over the interval since the previous status line
    std::optional<double> relative_rate;  // that rate over the first full interval's
    std::int64_t errors = 0;
    CpuSensors sensors;

    bool operator==(const StressStatus&) const = default;
};

nlohmann::json stress_status_json(const StressStatus& status);
// None when a figure is missing or impossible.
std::optional<StressStatus> read_stress_status(const nlohmann::json& line);

// {"event": "mismatch", ...}: a wrong tile, with the worker and the logical processors it ran on.
nlohmann::json tile_mismatch_json(const TileMismatch& mismatch);
std::optional<TileMismatch> read_tile_mismatch(const nlohmann::json& line);

// {"event": "summary", ...}: how the test ended.
struct StressSummary {
    std::string version;
    // "pass", "fail" (a tile differed), "cancelled", "error" (a worker failed or none started) or
    // "nothing_checked"; a newer version's word is kept as it came.
    std::string result;
    double elapsed_seconds = 0.0;
    std::int64_t workers = 0;
    std::int64_t tiles_checked = 0;
    double tiles_per_second = 0.0;
    std::int64_t errors = 0;
    RunEnvironment environment;

    bool operator==(const StressSummary&) const = default;
};

nlohmann::json stress_summary_json(const StressSummary& summary);
std::optional<StressSummary> read_stress_summary(const nlohmann::json& line);

}  // namespace pyrelite
