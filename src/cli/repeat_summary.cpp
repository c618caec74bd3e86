/*
 * Judges a series of repeated runs: whether an automatic series should end, and what its results
 * say to a reader. Both parts take a type's figures from run_statistics over its judged values, so
 * the spread that stops a series is the same relative median absolute deviation that the summary
 * prints. The reason to stop is a sentence fragment, which the summary places after "stopped
 * because".
 */
#include "cli/repeat_summary.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/run_statistics.h"
#include "analysis/set_comparison.h"

namespace pyrelite {
namespace {

// A score as the runner prints it, a whole number; a time in seconds to the hundredth.
std::string value_text(double value, bool score) {
    char text[48];
    if (score) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", value);
    }
    return text;
}

// The largest spread of the types' runs, and the type it belongs to.
std::pair<double, const RepeatedRuns*> widest_spread(const std::vector<RepeatedRuns>& runs) {
    // The pointer refers to an element of `runs`, so that vector must outlive the result. It stays
    // null only when `runs` is empty.
    std::pair<double, const RepeatedRuns*> widest{0.0, nullptr};
    for (const RepeatedRuns& r : runs) {
        const double spread = run_statistics(judged_values(r)).relative_mad;
        // The first type is taken whatever its spread, so even runs that all agree (spread 0)
        // yield a type. On a tie the earlier type stays.
        if (!widest.second || spread > widest.first) widest = {spread, &r};
    }
    return widest;
}

std::string rule_text(const SeriesRule& rule) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "--repeat auto: at least %d runs, then until the spread is at most %s, at most %d runs or %g "
                  "minute%s",
                  rule.least_runs, percent_text(rule.target_spread).c_str(), rule.planned_runs, rule.max_minutes,
                  rule.max_minutes == 1.0 ? "" : "s");
    return text;
}

}  // namespace

std::string reason_to_stop(const SeriesRule& rule, const std::vector<RepeatedRuns>& runs, std::int32_t rounds,
                           double elapsed_minutes) {
    // The check for empty runs also guarantees that `type` below is not null.
    if (!rule.automatic || rounds < rule.least_runs || runs.empty()) return {};
    const auto [spread, type] = widest_spread(runs);
    // Both caps end with this remark, since stopping there means the target was missed.
    const std::string still = " (the " + std::string(display_name(type->type)) + " runs' spread is still " +
                              percent_text(spread) + ", the target " + percent_text(rule.target_spread) + ")";
    // The target is tested before the caps, so a series that reaches it in its last permitted
    // round is reported as a success. Testing the widest spread covers the other types too.
    if (spread <= rule.target_spread) {
        return "the spread reached the target: " + percent_text(spread) + " (median absolute deviation), at most " +
               percent_text(rule.target_spread);
    }
    if (rounds >= rule.planned_runs) return "it reached the cap of " + std::to_string(rule.planned_runs) + " runs" + still;
    // The next round is assumed to take the average time so far. After 4 rounds in 8 minutes it is
    // expected to end at 10 minutes: a cap of 9 stops the series now, while a cap of 10 lets it go
    // on.
    if (elapsed_minutes + elapsed_minutes / rounds > rule.max_minutes) {
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%g", rule.max_minutes);
        return std::string("another run would end after the cap of ") + minutes +
               (rule.max_minutes == 1.0 ? " minute" : " minutes") + still;
    }
    // Empty tells the caller to run another round.
    return {};
}

std::string repeat_summary_text(const RepeatSummary& summary) {
    const bool cancelled = summary.cancelled;
    std::string text;
    for (const RepeatedRuns& r : summary.types) {
        const bool score = judged_by_score(r);
        const std::vector<double>& values = judged_values(r);
        // The count in the heading comes from the values themselves, so a cancelled series shows
        // how many runs it really has.
        const RunStatistics s = run_statistics(values);
        text += "Summary of " + std::string(cancelled ? "the " : "") + std::to_string(s.count) + " " +
                display_name(r.type) + (s.count == 1 ? " run" : " runs") + (cancelled ? " completed" : "") + ": " +
                (score ? "scores " : "times ");
        for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + value_text(values[i], score);
        text += "\n  median " + value_text(s.median, score);
        if (s.median_interval) {
            text += " (95 % CI " + value_text(s.median_interval->lower, score) + " to " +
                    value_text(s.median_interval->upper, score) + ")";
        }
        text += "   minimum " + value_text(s.minimum, score) + "   maximum " + value_text(s.maximum, score);
        // Without an interval the line says how many runs one would take, so its absence is
        // explained.
        if (!s.median_interval) {
            text += "   (a 95 % confidence interval of the median needs " +
                    std::to_string(least_runs_for_median_interval) + " runs)";
        }
        text += "\n  spread " + percent_text(s.relative_mad) + " (median absolute deviation), " +
                percent_text(s.relative_range) + " (maximum - minimum)\n";
        text += "  " + detectable_change_text(s, value_resolution(r)) + "\n";
        // The warning looks at the full range, not at the median absolute deviation: a single
        // outlying run can leave the latter small. A range exactly at the limit gives no warning.
        if (s.relative_range > spread_warning_limit) {
            text += "warning: the " + std::string(display_name(r.type)) + " runs differ by " +
                    percent_text(s.relative_range) + ", more than " + percent_text(spread_warning_limit) +
                    ": something besides the processor changed between them: other programs' load, the "
                    "frequency governor moving the clock, or thermal limits. Close other programs, set the "
                    "governor to \"performance\", let the machine cool (or improve its cooling), and run again.\n";
        }
    }
    if (summary.rule.automatic) {
        text += "Series: " + rule_text(summary.rule) + "; " + std::to_string(summary.rounds_done) +
                (summary.rounds_done == 1 ? " run" : " runs") + " done, stopped because " + summary.stopped_because +
                ".\n";
    }
    return text;
}

}  // namespace pyrelite
