// The summary of `run --repeat N` for people: per run type, the runs' results, their median and how
// far they spread, and a warning when they disagree by more than a benchmark figure may.
#pragma once

#include <string>
#include <vector>

#include "results/repeat_records.h"

namespace pyrelite {

// The summary for people: per type its figures, how sure its median is and what the series can tell,
// a warning line where the runs spread too far, and, for an automatic series, its rule and why it
// stopped. A cancelled summary speaks of the runs that completed.
std::string repeat_summary_text(const RepeatSummary& summary);

// Why an automatic series stops once `rounds` rounds (a run of each type) have ended, `elapsed_minutes`
// after it began, or empty while it goes on: never before the least runs, then once every type's
// spread is at most the target, at the cap of runs, or when another round would end after the cap of
// minutes (judged by the rounds so far).
std::string reason_to_stop(const SeriesRule& rule, const std::vector<RepeatedRuns>& runs, std::int32_t rounds,
                           double elapsed_minutes);

}  // namespace pyrelite
