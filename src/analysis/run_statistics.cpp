#include "analysis/run_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <boost/math/distributions/binomial.hpp>

namespace pyrelite {

namespace {

double relative(double spread, double median) {
    if (median != 0.0) return spread / std::fabs(median);
    return spread == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
}

// The chance that a value falls below the median is one half, so the count of values below it is
// binomial(count, 1/2): P(B <= k - 1).
double below_median_chance(std::size_t count, std::size_t k) {
    if (k == 0) return 0.0;
    // In double: Boost would otherwise work in long double, which ARM64 emulates in software.
    using Binomial = boost::math::binomial_distribution<
        double, boost::math::policies::policy<boost::math::policies::promote_double<false>>>;
    return boost::math::cdf(Binomial(static_cast<double>(count), 0.5), static_cast<double>(k - 1));
}

}  // namespace

std::optional<IntervalRanks> median_interval_ranks(std::size_t count) {
    if (count < least_runs_for_median_interval) return std::nullopt;
    // The interval between the k-th lowest and k-th highest misses the median when k or more values
    // fall on one side of it: 2 P(B <= k - 1). The largest k that keeps that within 5 %, by bisection
    // (the chance grows with k).
    const double tail = (1.0 - confidence_level) / 2.0;
    std::size_t good = 1, bad = count / 2 + 1;  // below_median_chance(count, good) <= tail < ...(bad)
    if (below_median_chance(count, good) > tail) return std::nullopt;
    while (bad - good > 1) {
        const std::size_t middle = good + (bad - good) / 2;
        (below_median_chance(count, middle) <= tail ? good : bad) = middle;
    }
    return IntervalRanks{good, count + 1 - good};
}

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
    if (const std::optional<IntervalRanks> ranks = median_interval_ranks(s.count)) {
        s.median_interval = Interval{sorted[ranks->lower - 1], sorted[ranks->upper - 1]};
    }
    return s;
}

std::string percent_text(double fraction) {
    if (std::isinf(fraction)) return "infinite";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * fraction);
    return text;
}

Interval interval_or_range(const RunStatistics& s) {
    return s.median_interval.value_or(Interval{s.minimum, s.maximum});
}

std::string interval_cell(const RunStatistics& s, const std::function<std::string(double)>& value_text) {
    if (s.count < 2) return "-";
    const Interval shown = interval_or_range(s);
    return (s.median_interval ? "" : "range ") + value_text(shown.lower) + " to " + value_text(shown.upper);
}

std::string median_certainty_text(const RunStatistics& s, const char* value_format) {
    const std::string cell = interval_cell(s, [&](double value) {
        char text[48];
        std::snprintf(text, sizeof text, value_format, value);
        return std::string(text);
    });
    if (s.median_interval) return "95 % CI " + cell;
    return cell + " (a 95 % CI needs " + std::to_string(least_runs_for_median_interval) + " runs)";
}

}  // namespace pyrelite
