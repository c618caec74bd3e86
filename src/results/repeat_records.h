// The summary line of `pyrelite-cli run --repeat N --json`: per run type, the runs' results, their
// median and how far they spread. Its struct, writer and reader sit side by side, so that the
// command writes what `report` reads back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bench/run_type.h"
#include "results/run_result.h"

namespace pyrelite {

// The completed runs of one type, in running order. A type whose runs were all scored is judged by
// its scores; any other (a custom image, a spot check) by its times, and is never said to have a score.
struct RepeatedRuns {
    RunType type = RunType::single;
    std::vector<double> scores;
    std::vector<double> times_seconds;
    bool all_scored = true;

    bool operator==(const RepeatedRuns&) const = default;
};

// Adds a completed run to the list of its type, keeping the types in the order they first ran.
void add_repeated_run(std::vector<RepeatedRuns>& runs, RunType type, bool scored, double score, double time_seconds);

bool judged_by_score(const RepeatedRuns& runs);
// The scores of a type judged by them, else the times.
const std::vector<double>& judged_values(const RepeatedRuns& runs);
// The relative step of the values judged: a score is a whole number, so scores that agree still
// differ by up to one point (its standard deviation, over the median); a time has no such step.
double value_resolution(const RepeatedRuns& runs);

// {"event": "summary", "cancelled": ..., "types": [...]}: one entry per type with its values and
// statistics, and where the series ran.
struct RepeatSummary {
    std::string version;
    bool cancelled = false;  // the series was cut short, and these are the runs that completed
    std::vector<RepeatedRuns> types;
    RunEnvironment environment;

    bool operator==(const RepeatSummary&) const = default;
};

nlohmann::json repeat_summary_json(const RepeatSummary& summary);
// None when a type's figures are missing or impossible, or when it names no type.
std::optional<RepeatSummary> read_repeat_summary(const nlohmann::json& line);

}  // namespace pyrelite
