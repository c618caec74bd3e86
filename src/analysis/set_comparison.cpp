/*
 * Decides how B's speed stands to A's and puts the answer into words. compare_sets summarizes both
 * sets, picks a test by their sizes, runs it on logarithms of speeds and lets judge draw the
 * verdict from the filled-in result, which verdict_text later turns into a sentence. B goes first
 * into each test, so a positive figure means B is faster, for scores and times alike.
 * detectable_change works on the same logarithmic scale, but from the statistics of one series.
 */
#include "analysis/set_comparison.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/two_sample_tests.h"

namespace pyrelite {

namespace {

// The median absolute deviation of normal values times this is their standard deviation.
constexpr double mad_to_standard_deviation = 1.4826;

// Values must be positive: a zero has no finite logarithm. For times the logarithm changes sign,
// so a larger result still means faster.
std::vector<double> log_speeds(std::span<const double> values, MeasuredBy by) {
    std::vector<double> logs;
    logs.reserve(values.size());
    for (double v : values) logs.push_back(std::log(speed_of(v, by)));
    return logs;
}

// A difference of logarithms as a change in percent's fraction: 0.041 for 4.1 % faster.
Interval as_change(const Interval& log_interval) {
    // A difference of logarithms is the logarithm of a ratio, so expm1 gives the ratio minus one:
    // 0.0402 becomes 0.041. It is increasing, so the bounds keep their order.
    return {std::expm1(log_interval.lower), std::expm1(log_interval.upper)};
}

// The margin is tested before significance: an interval of 0.5 % to 1.5 % within a margin of 2 %
// is the same speed even at p = 0.01.
SetVerdict judge(const SetComparison& c) {
    if (c.test == SetTest::none) return SetVerdict::too_few_runs;
    if (c.change_interval && c.change_interval->lower >= -c.margin && c.change_interval->upper <= c.margin) {
        return SetVerdict::same_within_margin;
    }
    if (!c.p_value || *c.p_value >= significance_level) return SetVerdict::no_significant_difference;
    // The medians may tie where the test still sees a shift: then the interval tells the direction.
    double direction = c.change;
    // The sum has the sign of the interval's midpoint: -0.01 to 0.03 gives 0.02, so faster.
    if (direction == 0.0 && c.change_interval) direction = c.change_interval->lower + c.change_interval->upper;
    return direction >= 0.0 ? SetVerdict::faster : SetVerdict::slower;
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string runs_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " run" : " runs");
}

}  // namespace

const char* stored_name(SetVerdict verdict) {
    switch (verdict) {
        case SetVerdict::too_few_runs:
            return "too_few_runs";
        case SetVerdict::same_within_margin:
            return "same_within_margin";
        case SetVerdict::faster:
            return "faster";
        case SetVerdict::slower:
            return "slower";
        case SetVerdict::no_significant_difference:
            return "no_significant_difference";
    }
    return "";
}

const char* stored_name(SetTest test) {
    switch (test) {
        case SetTest::none:
            return "none";
        case SetTest::mann_whitney:
            return "mann_whitney";
        case SetTest::welch:
            return "welch";
    }
    return "";
}

// A time of 0.5 s is a speed of 2.
double speed_of(double value, MeasuredBy by) {
    return by == MeasuredBy::score ? value : 1.0 / value;
}

std::string measured_value_text(double value, MeasuredBy by) {
    return by == MeasuredBy::score ? format("%.0f", value) : format("%.3f s", value);
}

SetComparison compare_sets(std::span<const double> a, std::span<const double> b, MeasuredBy by, double margin_percent) {
    SetComparison c;
    c.by = by;
    c.a = run_statistics(a);
    c.b = run_statistics(b);
    c.margin = margin_percent / 100.0;
    // From medians of 0.200 s for A and 0.160 s for B: 6.25 / 5 - 1 = 0.25, so B is 25 % faster.
    if (!a.empty() && !b.empty()) c.change = speed_of(c.b.median, by) / speed_of(c.a.median, by) - 1.0;
    // The verdict and test keep their defaults, too_few_runs and none, while the change of the
    // medians stays available if neither set is empty.
    if (a.size() < least_runs_for_test || b.size() < least_runs_for_test) return c;
    const std::vector<double> log_a = log_speeds(a, by), log_b = log_speeds(b, by);
    if (a.size() >= least_runs_for_rank_test && b.size() >= least_runs_for_rank_test) {
        c.test = SetTest::mann_whitney;
        c.p_value = mann_whitney(log_b, log_a).p_value;
        // With four runs a side the interval spans the extreme pairwise differences: one split of
        // 70 leaves 1.4 % in a tail, two would leave 2.9 %, above the 2.5 % allowed.
        if (const std::optional<Interval> shift = shift_interval(log_b, log_a)) c.change_interval = as_change(*shift);
    } else {
        // Dereferenced unchecked because the return above guarantees the two runs a side that
        // welch_t_test needs.
        const WelchTest welch = *welch_t_test(log_b, log_a);
        c.test = SetTest::welch;
        c.p_value = welch.p_value;
        c.change_interval = as_change(welch.interval);
    }
    // Comes last, as judge reads the test, p-value, interval, margin and change set above.
    c.verdict = judge(c);
    return c;
}

std::string p_value_figure(double p) {
    return p < 0.001 ? "< 0.001" : format("%.2g", p);
}

std::string p_value_text(double p) {
    return p < 0.001 ? "p < 0.001" : "p = " + p_value_figure(p);
}

std::string verdict_text(const SetComparison& c) {
    const std::string counts = std::to_string(c.a.count) + " and " + runs_text(c.b.count);
    switch (c.verdict) {
        case SetVerdict::too_few_runs:
            return "too few runs to tell (" + counts + "; a test needs " + std::to_string(least_runs_for_test) +
                   " or more on each side)";
        case SetVerdict::same_within_margin:
            return "the same within \u00b1" + format("%g", 100.0 * c.margin) + " %";
        case SetVerdict::no_significant_difference:
            return "no significant difference (" + p_value_text(c.p_value.value_or(1.0)) + ", " + counts + ")";
        case SetVerdict::faster:
        case SetVerdict::slower:
            break;
    }
    const bool faster = c.verdict == SetVerdict::faster;
    const double sign = faster ? 1.0 : -1.0;
    std::string text =
        std::string("B is ") + (faster ? "faster" : "slower") + " by " + format("%.1f %%", 100.0 * sign * c.change);
    if (c.change_interval) {
        // For a slower B the bounds are negated and swapped, so that the smaller loss comes first:
        // -0.053 to -0.028 reads "2.8 to 5.3 %".
        const double from = faster ? c.change_interval->lower : -c.change_interval->upper;
        const double to = faster ? c.change_interval->upper : -c.change_interval->lower;
        text += " (95 % CI " + format("%.1f", 100.0 * from) + " to " + format("%.1f %%", 100.0 * to) + ")";
    }
    return text;
}

std::optional<double> detectable_change(const RunStatistics& series, double resolution) {
    // Identical runs have a deviation of zero; without the floor, any change at all would seem
    // detectable.
    const double spread = std::max(mad_to_standard_deviation * series.relative_mad, resolution);
    const std::optional<double> difference = detectable_difference(series.count, spread);
    if (!difference) return std::nullopt;
    return std::expm1(*difference);
}

std::string detectable_change_text(const RunStatistics& series, double resolution) {
    const std::optional<double> change = detectable_change(series, resolution);
    if (!change) {
        return "One run tells nothing of the noise: repeat it (--repeat 5, or --repeat auto) to know which "
               "differences mean something.";
    }
    return "With " + runs_text(series.count) + " spreading " + percent_text(series.relative_mad) +
           " (median absolute deviation), a change of " + percent_text(*change) +
           " or more would stand out from the noise against another series of " + std::to_string(series.count) +
           " (95 % sure, 4 times in 5).";
}

}  // namespace pyrelite
