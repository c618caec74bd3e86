// The summary line of `pyrelite-cli run --repeat N --json`: per run type, the runs' results, their
// median and how far they spread. Its struct, writer and reader sit side by side, so that the
// command writes what `report` reads back.
#pragma once

#include <cstdint>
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

// How the number of runs of a series was decided: planned (--repeat N), or decided as the runs came
// in (--repeat auto): at least `least_runs`, then until every type's spread (relative median absolute
// deviation) is at or below `target_spread`, at most `planned_runs` runs or `max_minutes`. Never by
// whether a difference shows, which would bias what the series finds.
struct SeriesRule {
    bool automatic = false;
    std::int32_t planned_runs = 1;  // each type's runs; for an automatic series, the most it runs
    std::int32_t least_runs = 3;
    double target_spread = 0.015;
    double max_minutes = 60.0;

    bool operator==(const SeriesRule&) const = default;
};

// {"event": "summary", "cancelled": ..., "types": [...]}: one entry per type with its values and
// statistics, how the runs were decided and why the series stopped, and where it ran.
struct RepeatSummary {
    std::string version;
    bool cancelled = false;  // the series was cut short, and these are the runs that completed
    std::vector<RepeatedRuns> types;
    SeriesRule rule;
    std::int32_t rounds_done = 0;  // runs of each type that were started and ended
    std::string stopped_because;   // "the 5 runs planned are done", "the spread reached ..."
    // What each run was given beyond the benchmark: standard tiles on every worker before its clock
    // started, and a pause before it; 0 by default, so that scores keep their meaning.
    double soak_seconds = 0.0;
    double cooldown_seconds = 0.0;
    RunEnvironment environment;

    bool operator==(const RepeatSummary&) const = default;
};

nlohmann::json repeat_summary_json(const RepeatSummary& summary);
// None when a type's figures are missing or impossible, or when it names no type.
std::optional<RepeatSummary> read_repeat_summary(const nlohmann::json& line);

}  // namespace pyrelite
