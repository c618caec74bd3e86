// Whether two sets of measurements differ: the Mann-Whitney U test with the distribution-free interval
// of the shift between them, and Welch's t-test. Benchmark runs take minutes, so a set holds a handful
// of them: the small-sample distributions are computed exactly, not approximated.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "analysis/run_statistics.h"

namespace pyrelite {

// Up to this many values in both sets together, the Mann-Whitney p-value is exact; above it, the
// normal approximation (with the ties' correction) is as good and takes no table.
inline constexpr std::size_t mann_whitney_exact_limit = 100;

struct MannWhitney {
    // The U of the first set: its pairs (x, y) with x above y, a tie counting one half.
    double u = 0.0;
    double p_value = 1.0;  // two-sided: twice the smaller tail, at most 1
    bool exact = false;    // from the exact permutation distribution of the ranks, ties included
};

// The two-sided Mann-Whitney U test of `first` against `second` (neither empty).
MannWhitney mann_whitney(std::span<const double> first, std::span<const double> second);

// The distribution-free 95 % interval of the shift `first` - `second` (Moses's interval around the
// Hodges-Lehmann estimate): the k-th lowest and highest of the differences of every pair, k from the
// Mann-Whitney distribution. None when the sets are too small for 95 % (below 4 values each, a set of
// 3 against 3 runs holds the shift only 90 % of the time even between its extremes).
std::optional<Interval> shift_interval(std::span<const double> first, std::span<const double> second);

struct WelchTest {
    double t = 0.0;  // (mean of first - mean of second) / its standard error
    double degrees_of_freedom = 0.0;
    double p_value = 1.0;     // two-sided
    double difference = 0.0;  // mean of first - mean of second
    Interval interval;        // 95 % interval of the difference
};

// Welch's t-test of `first` against `second`, which may have unequal variances. None when a set has
// fewer than two values (no variance to judge by). Sets that do not vary at all differ for certain when
// their means differ (p = 0) and not at all when they are equal (p = 1).
std::optional<WelchTest> welch_t_test(std::span<const double> first, std::span<const double> second);

// The smallest difference of means that two sets of `count` values each, whose standard deviation is
// `standard_deviation`, would find (two-sided t-test at 5 %) 80 % of the time. None below two values.
std::optional<double> detectable_difference(std::size_t count, double standard_deviation);

}  // namespace pyrelite
