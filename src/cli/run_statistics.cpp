/*
 * Summarises repeated values by their median and two spreads relative to it, and prints such a
 * fraction as a percentage. Empty input gives a default RunStatistics.
 */
#include "cli/run_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace pyrelite {

namespace {

// Needs a sorted list that is not empty: with n = 0, n / 2 - 1 would wrap around. {1, 2, 4, 9}
// gives (2 + 4) / 2 = 3.
double median_of_sorted(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// A zero median gives 0 without spread, else infinity, which percent_text spells out.
double relative(double spread, double median) {
    if (median != 0.0) return spread / std::fabs(median);
    return spread == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
}

}  // namespace

RunStatistics run_statistics(std::span<const double> values) {
    RunStatistics s;
    if (values.empty()) return s;
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    s.count = sorted.size();
    s.median = median_of_sorted(sorted);
    s.minimum = sorted.front();
    s.maximum = sorted.back();
    std::vector<double> deviations;
    deviations.reserve(sorted.size());
    for (double v : sorted) deviations.push_back(std::fabs(v - s.median));
    std::sort(deviations.begin(), deviations.end());
    // For 9, 10, 14 the deviations 1, 0, 4 have median 1, so this is 0.1; the range is 5 / 10 =
    // 0.5.
    s.relative_mad = relative(median_of_sorted(deviations), s.median);
    s.relative_range = relative(s.maximum - s.minimum, s.median);
    return s;
}

std::string percent_text(double fraction) {
    if (std::isinf(fraction)) return "infinite";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * fraction);
    return text;
}

}  // namespace pyrelite
