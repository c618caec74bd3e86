/*
 * Gathers the runs of a repeated series by type, writes them with their statistics as one JSON
 * summary line, and reads such a line back. add_repeated_run collects the results,
 * repeat_summary_json turns the finished summary into JSON, and read_repeat_summary rebuilds it.
 * Whether a type is judged by scores or by times is decided in judged_by_score, which the
 * statistics, the resolution and the writer all follow. The reader takes back the raw values and
 * the rule, not the statistics written beside them.
 */
#include "results/repeat_records.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "analysis/run_statistics.h"
#include "analysis/set_comparison.h"
#include "results/json_members.h"

namespace pyrelite {

using nlohmann::json;

namespace {

// A --repeat series has at most 100 runs.
constexpr std::size_t max_series_values = 1000;

// The values of a type's list, when it is one of positive, finite numbers.
std::optional<std::vector<double>> values_of(const json& type, const char* key) {
    const auto values = type.find(key);
    if (values == type.end() || !values->is_array() || values->size() > max_series_values) return std::nullopt;
    std::vector<double> read;
    for (const json& value : *values) {
        // One bad value rejects the whole list, zero included. The kind is tested first because
        // get<double> throws on a text.
        if (!value.is_number() || !std::isfinite(value.get<double>()) || !(value.get<double>() > 0.0)) {
            return std::nullopt;
        }
        read.push_back(value.get<double>());
    }
    return read;
}

json repeated_type_json(const RepeatedRuns& r) {
    const RunStatistics s = run_statistics(judged_values(r));
    // Both bounds stay none when the runs give no interval for the median, and are then written as
    // null.
    std::optional<double> ci_lower, ci_upper;
    if (s.median_interval) {
        ci_lower = s.median_interval->lower;
        ci_upper = s.median_interval->upper;
    }
    json type = {{"type", stored_name(r.type)},
                 {"runs", s.count},
                 {"of", judged_by_score(r) ? "score" : "time_seconds"},
                 {"times_seconds", r.times_seconds},
                 {"median", s.median},
                 {"minimum", s.minimum},
                 {"maximum", s.maximum},
                 {"relative_mad", s.relative_mad},
                 {"relative_range", s.relative_range},
                 {"median_ci_lower", number_or_null(ci_lower)},
                 {"median_ci_upper", number_or_null(ci_upper)},
                 {"detectable_change", number_or_null(detectable_change(s, value_resolution(r)))},
                 {"spread_warning", s.relative_range > spread_warning_limit}};
    // Scores are written only when the type is judged by them; if one run had no score, the scores
    // of the others are left out and "of" says "time_seconds".
    if (judged_by_score(r)) type["scores"] = r.scores;
    return type;
}

std::optional<RepeatedRuns> read_repeated_type(const json& type) {
    if (!type.is_object()) return std::nullopt;
    const std::optional<RunType> run_type = parse_run_type(text_member(type, "type"));
    const std::string of = text_member(type, "of");
    if (!run_type || (of != "score" && of != "time_seconds")) return std::nullopt;
    RepeatedRuns r;
    r.type = *run_type;
    r.all_scored = of == "score";
    // Only the list that "of" names is required, and it must hold at least one value.
    std::optional<std::vector<double>> judged = values_of(type, of == "score" ? "scores" : "times_seconds");
    if (!judged || judged->empty()) return std::nullopt;
    if (r.all_scored) {
        r.scores = std::move(*judged);
        // Times beside scores are extra: a missing or bad list becomes an empty one and the type
        // is still accepted.
        r.times_seconds = values_of(type, "times_seconds").value_or(std::vector<double>{});
    } else {
        r.times_seconds = std::move(*judged);
    }
    return r;
}

}  // namespace

void add_repeated_run(std::vector<RepeatedRuns>& runs, RunType type, bool scored, double score, double time_seconds) {
    auto it = std::find_if(runs.begin(), runs.end(), [&](const RepeatedRuns& r) { return r.type == type; });
    if (it == runs.end()) {
        // Starts as all scored, so that the "and" below can only turn it off: after a scored, an
        // unscored and a scored run there are two scores, three times and all_scored is false for
        // good.
        runs.push_back(RepeatedRuns{type, {}, {}, true});
        // push_back may move the elements, so the iterator is taken anew.
        it = runs.end() - 1;
    }
    if (scored) it->scores.push_back(score);
    it->times_seconds.push_back(time_seconds);
    it->all_scored = it->all_scored && scored;
}

bool judged_by_score(const RepeatedRuns& r) {
    // all_scored is true by default, so the second test keeps a type without runs from being
    // judged by scores it does not have.
    return r.all_scored && !r.scores.empty();
}

// The reference points into `r`, which must outlive its use.
const std::vector<double>& judged_values(const RepeatedRuns& r) {
    return judged_by_score(r) ? r.scores : r.times_seconds;
}

double value_resolution(const RepeatedRuns& r) {
    if (!judged_by_score(r)) return 0.0;
    // A score is truncated: the value it stands for lies anywhere in the point above it.
    const double median = median_of(r.scores);
    // A value spread evenly over one point has a standard deviation of 1/sqrt(12), about 0.289; at
    // a median of 1000 that is a relative step of about 0.00029. A median of 0 gives 0 instead of
    // a division by zero.
    return median > 0.0 ? 1.0 / (median * std::sqrt(12.0)) : 0.0;
}

namespace {

json rule_json(const SeriesRule& rule) {
    if (!rule.automatic) return {{"kind", "fixed"}, {"runs", rule.planned_runs}};
    // For an automatic series planned_runs is the upper limit, so it is stored as "max_runs" and
    // read_rule puts it back from there.
    return {{"kind", "auto"},
            {"least_runs", rule.least_runs},
            {"target_spread", rule.target_spread},
            {"max_runs", rule.planned_runs},
            {"max_minutes", rule.max_minutes}};
}

// The rule as rule_json writes it; a summary written before rules were recorded had a fixed number.
std::optional<SeriesRule> read_rule(const json& line, std::size_t runs_of_first_type) {
    SeriesRule rule;
    const auto found = line.find("rule");
    if (found == line.end()) {
        // Without a rule, the number of values read for the first type stands for the number
        // planned.
        rule.planned_runs = static_cast<std::int32_t>(runs_of_first_type);
        return rule;
    }
    const auto whole = [&](const char* key) { return count_member(*found, key); };
    // A rule that is not an object gets an empty kind, which matches neither form.
    const std::string kind = found->is_object() ? text_member(*found, "kind") : std::string();
    if (kind == "fixed" && whole("runs")) {
        rule.planned_runs = static_cast<std::int32_t>(*whole("runs"));
        return rule;
    }
    const std::optional<double> target = bounded_number(*found, "target_spread", 0.0, 1.0),
                                minutes = seconds_member(*found, "max_minutes");
    // A "fixed" rule without a whole number of runs also ends here, as its kind is not "auto". An
    // automatic rule needs all four of its figures; none is filled in from the defaults.
    if (kind != "auto" || !whole("least_runs") || !whole("max_runs") || !target || !minutes) return std::nullopt;
    rule.automatic = true;
    rule.least_runs = static_cast<std::int32_t>(*whole("least_runs"));
    rule.planned_runs = static_cast<std::int32_t>(*whole("max_runs"));
    rule.target_spread = *target;
    rule.max_minutes = *minutes;
    return rule;
}

}  // namespace

json repeat_summary_json(const RepeatSummary& summary) {
    json types = json::array();
    for (const RepeatedRuns& r : summary.types) types.push_back(repeated_type_json(r));
    json line = {{"event", "summary"},
                 {"version", summary.version},
                 {"cancelled", summary.cancelled},
                 {"types", std::move(types)},
                 {"rule", rule_json(summary.rule)},
                 {"runs_planned", summary.rule.planned_runs},
                 {"runs_done", summary.rounds_done},
                 {"stopped_because", summary.stopped_because},
                 {"soak_seconds", summary.soak_seconds},
                 {"cooldown_seconds", summary.cooldown_seconds}};
    // The environment's members go into the line itself, where read_environment looks for them.
    write_environment(line, summary.environment);
    return line;
}

std::optional<RepeatSummary> read_repeat_summary(const json& line) {
    const auto types = line.find("types");
    // An empty list is refused too: the rule is read below with the help of the first type.
    if (types == line.end() || !types->is_array() || types->empty()) return std::nullopt;
    RepeatSummary summary;
    summary.version = text_member(line, "version");
    summary.environment = read_environment(line);
    if (const auto cancelled = line.find("cancelled"); cancelled != line.end() && cancelled->is_boolean()) {
        summary.cancelled = cancelled->get<bool>();
    }
    for (const json& type : *types) {
        std::optional<RepeatedRuns> runs = read_repeated_type(type);
        // One unreadable type rejects the whole summary, so a series is not shown with a type
        // silently left out.
        if (!runs) return std::nullopt;
        summary.types.push_back(std::move(*runs));
    }
    // This has to follow the loop over the types, because a line without a rule takes its number
    // of runs from the first of them.
    std::optional<SeriesRule> rule = read_rule(line, judged_values(summary.types.front()).size());
    if (!rule) return std::nullopt;
    summary.rule = *rule;
    // A line without a count of finished runs is taken to have done all it planned.
    const std::optional<std::int64_t> done = count_member(line, "runs_done");
    summary.rounds_done =
        static_cast<std::int32_t>(done.value_or(static_cast<std::int64_t>(summary.rule.planned_runs)));
    summary.stopped_because = text_member(line, "stopped_because");
    // An absent or unusable soak or cooldown counts as 0, the same as a series that had none.
    summary.soak_seconds = seconds_member(line, "soak_seconds").value_or(0.0);
    summary.cooldown_seconds = seconds_member(line, "cooldown_seconds").value_or(0.0);
    return summary;
}

}  // namespace pyrelite
