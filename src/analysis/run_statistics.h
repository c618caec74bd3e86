// The statistics of repeated runs and of machines: where the results lie and how far they spread. A
// single run on a busy or throttling machine can be off by tens of percent, so a repeated measurement
// is judged by its median and by how much the runs disagree.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pyrelite {

// A range of values, both ends included.
struct Interval {
    double lower = 0.0, upper = 0.0;

    bool operator==(const Interval&) const = default;
};

// The confidence of every interval the runner states.
inline constexpr double confidence_level = 0.95;

// A distribution-free 95 % interval of the median needs this many runs: of five, even the lowest and
// the highest hold the median between them only 94 % of the time.
inline constexpr std::size_t least_runs_for_median_interval = 6;

// The ranks, from 1, of the sorted values that bound a distribution-free 95 % confidence interval of
// the median of `count` values: the k-th lowest and the k-th highest, k as large as the binomial
// distribution allows. None below least_runs_for_median_interval.
struct IntervalRanks {
    std::size_t lower = 0, upper = 0;

    bool operator==(const IntervalRanks&) const = default;
};
std::optional<IntervalRanks> median_interval_ranks(std::size_t count);

struct RunStatistics {
    std::size_t count = 0;
    double median = 0.0;  // of an even count: the mean of the middle two
    double minimum = 0.0;
    double maximum = 0.0;
    // The median absolute deviation from the median, over the median: robust against one odd run.
    double relative_mad = 0.0;
    // (maximum - minimum) / median: every run counts, the odd one too.
    double relative_range = 0.0;
    // Where the median of the runs' population lies, 95 % sure, whatever their distribution; none for
    // fewer than least_runs_for_median_interval runs, where the minimum and maximum are all there is.
    std::optional<Interval> median_interval;
};

// Above this relative range the runs disagree by more than a benchmark figure may: something other
// than the processor's speed changed between them.
inline constexpr double spread_warning_limit = 0.03;

// The median of `values` (the mean of the middle two for an even count); 0 for none.
double median_of(std::vector<double> values);

// The median absolute deviation of `values` from `center`: robust against one odd value.
double median_absolute_deviation(std::span<const double> values, double center);

// The statistics of `values` (count 0 and zeros for none). A median of 0 makes the relative figures
// 0 when every value is 0 and infinite otherwise.
RunStatistics run_statistics(std::span<const double> values);

// The spread shown to people: "2.4 %".
std::string percent_text(double fraction);

// The median's 95 % interval where there is one, else the range of the runs (lowest to highest).
Interval interval_or_range(const RunStatistics& statistics);

// How sure a median is, for a table's cell: "490 to 512" (its 95 % interval), "range 480 to 520" below
// the runs an interval needs, "-" for a single run, which has no spread at all. `value_text` writes
// one value ("502", "0.135 s").
std::string interval_cell(const RunStatistics& statistics, const std::function<std::string(double)>& value_text);

// How sure a median is, for people: "95 % CI 301 to 312" from six runs on, otherwise "range 298 to 315
// (a 95 % CI needs 6 runs)". `value_format` writes one value ("%.0f").
std::string median_certainty_text(const RunStatistics& statistics, const char* value_format);

}  // namespace pyrelite
