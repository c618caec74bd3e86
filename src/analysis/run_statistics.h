// The statistics of repeated runs and of machines: where the results lie and how far they spread. A
// single run on a busy or throttling machine can be off by tens of percent, so a repeated measurement
// is judged by its median and by how much the runs disagree.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace pyrelite {

struct RunStatistics {
    std::size_t count = 0;
    double median = 0.0;  // of an even count: the mean of the middle two
    double minimum = 0.0;
    double maximum = 0.0;
    // The median absolute deviation from the median, over the median: robust against one odd run.
    double relative_mad = 0.0;
    // (maximum - minimum) / median: every run counts, the odd one too.
    double relative_range = 0.0;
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

}  // namespace pyrelite
