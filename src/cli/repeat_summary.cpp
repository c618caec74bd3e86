#include "cli/repeat_summary.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "analysis/run_statistics.h"
#include "pyrelite_version.h"

namespace pyrelite {
namespace {

bool judged_by_score(const RepeatedRuns& r) { return r.all_scored && !r.scores.empty(); }

const std::vector<double>& judged_values(const RepeatedRuns& r) {
    return judged_by_score(r) ? r.scores : r.times_seconds;
}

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

void add_repeated_run(std::vector<RepeatedRuns>& runs, RunType type, bool scored, double score, double time_seconds) {
    auto it = std::find_if(runs.begin(), runs.end(), [&](const RepeatedRuns& r) { return r.type == type; });
    if (it == runs.end()) {
        runs.push_back(RepeatedRuns{type, {}, {}, true});
        it = runs.end() - 1;
    }
    if (scored) it->scores.push_back(score);
    it->times_seconds.push_back(time_seconds);
    it->all_scored = it->all_scored && scored;
}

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
        text += "\n  median " + value_text(s.median, score) + "   minimum " + value_text(s.minimum, score) +
                "   maximum " + value_text(s.maximum, score) + "   spread " + percent_text(s.relative_mad) +
                " (median absolute deviation), " + percent_text(s.relative_range) + " (maximum - minimum)\n";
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

nlohmann::json repeat_summary_json(const std::vector<RepeatedRuns>& runs, bool cancelled) {
    nlohmann::json types = nlohmann::json::array();
    for (const RepeatedRuns& r : runs) {
        const RunStatistics s = run_statistics(judged_values(r));
        nlohmann::json type = {{"type", stored_name(r.type)},
                               {"runs", s.count},
                               {"of", judged_by_score(r) ? "score" : "time_seconds"},
                               {"times_seconds", r.times_seconds},
                               {"median", s.median},
                               {"minimum", s.minimum},
                               {"maximum", s.maximum},
                               {"relative_mad", s.relative_mad},
                               {"relative_range", s.relative_range},
                               {"spread_warning", s.relative_range > spread_warning_limit}};
        if (judged_by_score(r)) type["scores"] = r.scores;
        types.push_back(std::move(type));
    }
    return {{"event", "summary"}, {"version", program_version}, {"cancelled", cancelled}, {"types", std::move(types)}};
}

}  // namespace pyrelite
