#include "cli/repeat_summary.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

std::string repeat_summary_text(const std::vector<RepeatedRuns>& runs, bool cancelled) {
    std::string text;
    for (const RepeatedRuns& r : runs) {
        const bool score = judged_by_score(r);
        const std::vector<double>& values = judged_values(r);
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
        if (!s.median_interval) {
            text += "   (a 95 % confidence interval of the median needs " +
                    std::to_string(least_runs_for_median_interval) + " runs)";
        }
        text += "\n  spread " + percent_text(s.relative_mad) + " (median absolute deviation), " +
                percent_text(s.relative_range) + " (maximum - minimum)\n";
        text += "  " + detectable_change_text(s, value_resolution(r)) + "\n";
        if (s.relative_range > spread_warning_limit) {
            text += "warning: the " + std::string(display_name(r.type)) + " runs differ by " +
                    percent_text(s.relative_range) + ", more than " + percent_text(spread_warning_limit) +
                    ": something besides the processor changed between them: other programs' load, the "
                    "frequency governor moving the clock, or thermal limits. Close other programs, set the "
                    "governor to \"performance\", let the machine cool (or improve its cooling), and run again.\n";
        }
    }
    return text;
}

}  // namespace pyrelite
