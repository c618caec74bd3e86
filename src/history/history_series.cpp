#include "history/history_series.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "analysis/run_statistics.h"

namespace pyrelite {

std::vector<std::string> history_series_lines(const std::vector<HistoryEntry>& entries) {
    std::map<std::pair<RunType, std::int32_t>, std::vector<double>> scores;
    for (const HistoryEntry& entry : entries) {
        if (measured_by_this_version(entry) && entry.type) scores[{*entry.type, entry.threads}].push_back(entry.score);
    }
    std::vector<std::string> lines;
    for (const auto& [key, values] : scores) {
        if (values.size() < 2) continue;
        const RunStatistics s = run_statistics(values);
        std::string line = key.first == RunType::single ? "SC" : "MC " + std::to_string(key.second) + "T";
        line += ", " + std::to_string(values.size()) + " runs: median " + std::to_string(std::lround(s.median)) + ", " +
                median_certainty_text(s, "%.0f");
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace pyrelite
