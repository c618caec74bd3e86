// The summary of `run --repeat N`: per run type, the runs' results, their median and how far they
// spread, and a warning when they disagree by more than a benchmark figure may.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bench/run_type.h"

namespace pyrelite {

// The completed runs of one type, in running order. A type whose runs were all scored is judged by
// its scores; any other (a custom image, a spot check) by its times, and is never said to have a score.
struct RepeatedRuns {
    RunType type = RunType::single;
    std::vector<double> scores;
    std::vector<double> times_seconds;
    bool all_scored = true;
};

// Adds a completed run to the list of its type, keeping the types in the order they first ran.
void add_repeated_run(std::vector<RepeatedRuns>& runs, RunType type, bool scored, double score, double time_seconds);

// The summary for people: two lines per type and a warning line where the runs spread too far.
// `cancelled`: the series was cut short, and these are the runs that completed.
std::string repeat_summary_text(const std::vector<RepeatedRuns>& runs, bool cancelled);

// One object: {"event": "summary", "cancelled": ..., "types": [...]}, one entry per type with its
// values and statistics.
nlohmann::json repeat_summary_json(const std::vector<RepeatedRuns>& runs, bool cancelled);

}  // namespace pyrelite
