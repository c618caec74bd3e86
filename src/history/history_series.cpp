/*
 * Groups the scores that count by run type and thread count and words each group as a line of
 * text. Both functions apply the same two checks to an entry, so a run of this version is either
 * in a group or in the uncounted total, never both.
 */
#include "history/history_series.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "analysis/run_statistics.h"

namespace pyrelite {

std::vector<std::string> history_series_lines(const std::vector<HistoryEntry>& entries) {
    // The key's order is the order of the lines: by run type, then by rising number, so 4 threads
    // come before 16.
    std::map<std::pair<RunType, std::int32_t>, std::vector<double>> scores;
    for (const HistoryEntry& entry : entries) {
        if (measured_by_this_version(entry) && figures_add_up(entry)) {
            scores[{*entry.type, entry.threads}].push_back(entry.score);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [key, values] : scores) {
        if (values.size() < 2) continue;
        const RunStatistics s = run_statistics(values);
        std::string line = key.first == RunType::single ? "SC" : "MC " + std::to_string(key.second) + "T";
        // The median is rounded to a whole number: 401.5 shows as 402.
        line += ", " + std::to_string(values.size()) + " runs: median " + std::to_string(std::lround(s.median)) + ", " +
                median_certainty_text(s, "%.0f");
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string uncounted_runs_line(const std::vector<HistoryEntry>& entries) {
    std::size_t uncounted = 0;
    for (const HistoryEntry& entry : entries) uncounted += measured_by_this_version(entry) && !figures_add_up(entry);
    if (uncounted == 0) return {};
    return std::to_string(uncounted) + (uncounted == 1 ? " run is" : " runs are") +
           " listed but not counted: the figures do not add up (a score that is not 120000 / its time, or an "
           "impossible time or thread count), as a hand-edited or damaged file has them.";
}

}  // namespace pyrelite
