#include "analysis/run_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace pyrelite {

namespace {

double relative(double spread, double median) {
    if (median != 0.0) return spread / std::fabs(median);
    return spread == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
}

}  // namespace

double median_of(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

double median_absolute_deviation(std::span<const double> values, double center) {
    std::vector<double> deviations;
    deviations.reserve(values.size());
    for (double v : values) deviations.push_back(std::fabs(v - center));
    return median_of(std::move(deviations));
}

RunStatistics run_statistics(std::span<const double> values) {
    RunStatistics s;
    if (values.empty()) return s;
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    s.count = sorted.size();
    s.median = median_of(sorted);
    s.minimum = sorted.front();
    s.maximum = sorted.back();
    s.relative_mad = relative(median_absolute_deviation(sorted, s.median), s.median);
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
