// What the history says of its repeated runs: for each run type and worker count that this version
// measured more than once, the median and how sure it is, so that two runs' difference is not taken
// for more than their noise.
#pragma once

#include <string>
#include <vector>

#include "history/history_entry.h"

namespace pyrelite {

// One line per run type and worker count with two runs or more of this version, single-core first:
// "SC, 3 runs: median 402, range 398 to 405 (a 95 % CI needs 6 runs)" or "MC 8T, 7 runs: median
// 2010, 95 % CI 1980 to 2040".
std::vector<std::string> history_series_lines(const std::vector<HistoryEntry>& entries);

// "2 runs are listed but not counted: the figures do not add up ...": the runs of this version that
// neither the best scores nor the medians count; empty when there are none.
std::string uncounted_runs_line(const std::vector<HistoryEntry>& entries);

}  // namespace pyrelite
