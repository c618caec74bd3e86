// The summary of `run --repeat N` for people: per run type, the runs' results, their median and how
// far they spread, and a warning when they disagree by more than a benchmark figure may.
#pragma once

#include <string>
#include <vector>

#include "results/repeat_records.h"

namespace pyrelite {

// The summary for people: two lines per type and a warning line where the runs spread too far.
// `cancelled`: the series was cut short, and these are the runs that completed.
std::string repeat_summary_text(const std::vector<RepeatedRuns>& runs, bool cancelled);

}  // namespace pyrelite
