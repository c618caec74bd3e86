// Two sets of runs of the same work, A and B (before and after a change, two machines, two settings):
// how much faster B is, how sure that is, and one verdict of three. Runs take minutes, so a set holds a
// few of them; the verdict never claims more than their number and spread allow.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "analysis/run_statistics.h"

namespace pyrelite {

// Below this p-value a difference is significant.
inline constexpr double significance_level = 0.05;
// A set of fewer runs has no spread to judge a difference by.
inline constexpr std::size_t least_runs_for_test = 2;
// From this many runs on each side the sets are compared by ranks (Mann-Whitney), which an odd run
// cannot sway; below it by Welch's t-test, as ranks of three runs cannot reach 95 %.
inline constexpr std::size_t least_runs_for_rank_test = 4;
// A change within this many percent either way is the same speed, unless asked otherwise.
inline constexpr double default_margin_percent = 2.0;

enum class SetTest { none, mann_whitney, welch };

enum class SetVerdict {
    too_few_runs,               // a side has fewer than least_runs_for_test runs
    same_within_margin,         // the change's interval lies within the margin
    faster,                     // B is significantly faster
    slower,                     // B is significantly slower
    no_significant_difference,  // neither can be told
};

// What a set is measured by: scores (higher is faster) or times (lower is faster).
enum class MeasuredBy { score, time };

struct SetComparison {
    MeasuredBy by = MeasuredBy::score;
    RunStatistics a, b;  // of the values as given
    // B's speed over A's, minus one, from the medians: 0.041 when B is 4.1 % faster.
    double change = 0.0;
    std::optional<Interval> change_interval;  // 95 %, on the same scale as `change`
    std::optional<double> p_value;
    SetTest test = SetTest::none;
    double margin = default_margin_percent / 100.0;
    SetVerdict verdict = SetVerdict::too_few_runs;
};

// Compares the runs of set A with those of set B (scores or times, every one positive). The change
// comes from the medians; the test and the interval work on the logarithms of the speeds, so that a
// change is a ratio whichever way it is read. Mann-Whitney with the shift's interval from four runs a
// side, Welch's t-test below; `margin_percent` is the equivalence margin.
SetComparison compare_sets(std::span<const double> a, std::span<const double> b, MeasuredBy by,
                           double margin_percent = default_margin_percent);

// "B is faster by 4.1 % (95 % CI 2.8 to 5.3 %)", "B is slower by ...", "the same within ±2 %",
// "no significant difference (p = 0.41, 3 and 3 runs)" or "too few runs to tell (1 and 3 runs; ...)".
std::string verdict_text(const SetComparison& comparison);

// The names scripts know a verdict and a test by ("same_within_margin", "mann_whitney"; "none").
const char* stored_name(SetVerdict verdict);
const char* stored_name(SetTest test);

// "p = 0.41", "p = 0.003", "p < 0.001": a p-value as people read it; p_value_figure leaves out the "p".
std::string p_value_text(double p);
std::string p_value_figure(double p);

// The speed of a run in the units the sets are compared in: the score, or one over the time.
double speed_of(double value, MeasuredBy by);

// A value as the sets measure it, for people: a whole score ("502"), or a time ("0.135 s").
std::string measured_value_text(double value, MeasuredBy by);

// What a series can tell: the smallest change in speed (a fraction) that a series of the same number
// of runs and the same spread would tell apart from this one, 95 % sure, four times out of five. The
// spread is the runs' relative median absolute deviation (scaled to a standard deviation as for normal
// runs), but never below `resolution`, the relative step of the values (a score is a whole number).
// None for a single run.
std::optional<double> detectable_change(const RunStatistics& series, double resolution);

// "With 5 runs spreading 1.2 % (median absolute deviation), a difference of 3.1 % or more would stand
// out from the noise against another series of 5", or why a single run cannot tell.
std::string detectable_change_text(const RunStatistics& series, double resolution);

}  // namespace pyrelite
