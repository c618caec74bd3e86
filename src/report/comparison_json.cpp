/*
 * Turns two kinds of result, a ranking of runs with its fleet findings and an A/B comparison, into
 * one JSON document each. Helpers build the value for a run, a machine or a set, and the two
 * writers nest or merge those values. The document is built whole in memory and reaches the stream
 * in one dump at the end, so an exception while building leaves the stream untouched. An absent
 * single value becomes null, while some whole sections are left out when they do not apply.
 * Changes and their intervals are fractions: 0.05 here is +5.0 % in the table.
 */
#include "report/comparison_writers.h"

#include <nlohmann/json.hpp>

#include "results/json_members.h"

namespace pyrelite {

namespace {

// A machine's runs and how sure their median is: the 95 % interval from six runs on, else none (and
// the minimum and maximum, which are always given).
nlohmann::json median_json(const RunStatistics& s) {
    // The pointer to member lets one lambda serve both ends of the interval. Without an interval
    // both ends become null, so the two keys are present either way.
    const auto end = [&](double Interval::*which) {
        return s.median_interval ? nlohmann::json((*s.median_interval).*which) : nlohmann::json(nullptr);
    };
    return {{"runs", s.count},
            {"median", s.median},
            {"minimum", s.minimum},
            {"maximum", s.maximum},
            {"median_ci_lower", end(&Interval::lower)},
            {"median_ci_upper", end(&Interval::upper)}};
}

// A machine with no baseline to compare with still gets a full entry: its own figures are filled
// in, and the fields that come from the comparison are null.
nlohmann::json baseline_check_json(const BaselineCheck& c) {
    nlohmann::json j{
        {"computer_name", c.machine}, {"type", stored_name(c.type)},       {"version", c.version}, {"cpu", c.cpu},
        {"threads", c.threads},       {"outcome", stored_name(c.outcome)}, {"below", c.below()},   {"why", c.why}};
    // Merges the machine's own statistics into the same object. update overwrites a key of the
    // same name, so the keys of median_json must stay different from the ones above.
    j.update(median_json(c.statistics));
    // Points into c, so it is valid only while c is. In the comparison, side a is the baseline's
    // runs; the machine's own are in c.statistics.
    const SetComparison* comparison = c.comparison ? &*c.comparison : nullptr;
    j["baseline_runs"] = comparison ? nlohmann::json(comparison->a.count) : nlohmann::json(nullptr);
    j["baseline_median"] = number_or_null(c.baseline_median());
    j["against_baseline"] = comparison ? nlohmann::json(c.against_baseline()) : nlohmann::json(nullptr);
    // Both stay empty when there is no comparison or when the comparison has no interval, and
    // either case is written as null.
    std::optional<double> lower, upper;
    if (comparison && comparison->change_interval) {
        lower = comparison->change_interval->lower;
        upper = comparison->change_interval->upper;
    }
    j["change_ci_lower"] = number_or_null(lower);
    j["change_ci_upper"] = number_or_null(upper);
    j["p_value"] = number_or_null(comparison ? comparison->p_value : std::nullopt);
    j["verdict"] = comparison ? nlohmann::json(verdict_text(*comparison)) : nlohmann::json(nullptr);
    return j;
}

// Lists each group, also one that holds a single machine, which the printed table only counts.
nlohmann::json groups_json(const std::vector<MachineGroup>& groups) {
    nlohmann::json list = nlohmann::json::array();
    for (const MachineGroup& g : groups) {
        nlohmann::json machines = nlohmann::json::array();
        for (const MachineInGroup& m : g.machines) {
            // against_group is a fraction of the same kind as the changes: -0.034 stands for the
            // table's -3.4 %.
            nlohmann::json machine{
                {"computer_name", m.machine}, {"against_group", m.against_group}, {"slow_for_group", m.slow}};
            machine.update(median_json(m.statistics));
            machines.push_back(std::move(machine));
        }
        list.push_back({{"version", g.version},
                        {"type", stored_name(g.type)},
                        {"cpu", g.cpu},
                        {"threads", g.threads},
                        {"median", g.spread.median},
                        {"median_absolute_deviation", g.spread.mad},
                        {"noise", g.spread.noise},
                        {"machines", std::move(machines)}});
    }
    return list;
}

// The look_at key is set in each case, even with an empty list, and that makes the result an
// object. write_comparison_json relies on it, because update throws when it is given null.
nlohmann::json fleet_json(const FleetFindings& fleet) {
    nlohmann::json j;
    if (fleet.show_groups) j["groups"] = groups_json(fleet.groups);
    nlohmann::json look = nlohmann::json::array();
    for (const LookAt& l : machines_to_look_at(fleet)) {
        // An entry without a type is not tied to one kind of run, so its version, processor and
        // threads are written as null along with the type, rather than as empty text or 0.
        look.push_back({{"kind", stored_name(l.kind)},
                        {"computer_name", l.machine},
                        {"type", l.type ? nlohmann::json(stored_name(*l.type)) : nlohmann::json(nullptr)},
                        {"version", l.type ? nlohmann::json(l.version) : nlohmann::json(nullptr)},
                        {"cpu", l.type ? nlohmann::json(l.cpu) : nlohmann::json(nullptr)},
                        {"threads", l.type ? nlohmann::json(l.threads) : nlohmann::json(nullptr)},
                        {"median", number_or_null(l.median)},
                        {"why", l.why}});
    }
    j["look_at"] = std::move(look);
    if (!fleet.missing.empty()) j["missing"] = fleet.missing;
    // An empty file name means that no baseline was given. The key is then left out, which a
    // reader can tell from a baseline with an empty list of machines.
    if (!fleet.baseline_file.empty()) {
        nlohmann::json machines = nlohmann::json::array();
        for (const BaselineCheck& c : fleet.checks) machines.push_back(baseline_check_json(c));
        j["baseline"] = {{"file", fleet.baseline_file},
                         {"fail_below_percent", number_or_null(fleet.fail_below_percent)},
                         {"machines", std::move(machines)}};
    }
    return j;
}

// Describes one run with the same keys wherever it appears; callers add their own, such as rank or
// reason, to the returned object. Empty text for the system, version or computer name becomes
// null, so a reader has one test for "not known".
nlohmann::json run_json(const FoundRun& r) {
    nlohmann::json j;
    j["type"] = stored_name(r.result.type);
    j["score"] = r.result.score ? nlohmann::json(*r.result.score) : nlohmann::json(nullptr);
    j["time_seconds"] = r.result.time_seconds;
    j["threads"] = r.result.threads;
    j["cpu"] = r.result.system.cpu_name;
    j["os"] = r.result.system.os_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.os_name);
    j["date"] = r.result.date;
    j["version"] = r.result.version.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.version);
    j["verified"] = r.result.verified ? nlohmann::json(*r.result.verified) : nlohmann::json(nullptr);
    j["source"] = r.source;
    j["computer_name"] =
        r.result.system.computer_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.computer_name);
    nlohmann::json flags = nlohmann::json::array();
    for (const EnvironmentFlagText& flag : environment_flag_texts(environment_flags(r))) flags.push_back(flag.name);
    j["flags"] = std::move(flags);
    j["energy_joules"] = number_or_null(r.result.environment.energy_joules);
    j["average_watts"] = number_or_null(r.result.environment.average_watts);
    return j;
}

}  // namespace

// Makes one object for each version, holding the version and one list for each requested type
// under that type's stored name. A type without runs keeps an empty list here, where the table
// leaves the section out.
void write_comparison_json(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types,
                           CompareBy by, std::ostream& out) {
    nlohmann::json rankings = nlohmann::json::array();
    for (const VersionRankings& v : c.versions) {
        nlohmann::json version{{"version", v.version}};
        for (const RunType type : types) {
            nlohmann::json list = nlohmann::json::array();
            for (const RankedRun& r : v.ranking(type)) {
                nlohmann::json j = run_json(r.run);
                j["rank"] = r.rank;
                j["relative"] = r.relative;
                list.push_back(std::move(j));
            }
            version[stored_name(type)] = std::move(list);
        }
        rankings.push_back(std::move(version));
    }
    // The pointer to member chooses which of a run's two reasons goes under the common key
    // "reason".
    const auto with_reasons = [](const std::vector<FoundRun>& runs, std::string FoundRun::*reason) {
        nlohmann::json list = nlohmann::json::array();
        for (const FoundRun& r : runs) {
            nlohmann::json j = run_json(r);
            j["reason"] = r.*reason;
            list.push_back(std::move(j));
        }
        return list;
    };
    nlohmann::json version_not_recorded = nlohmann::json::array();
    for (const FoundRun& r : c.version_not_recorded) version_not_recorded.push_back(run_json(r));
    // The order here is not the order of the output: nlohmann::json keeps the keys of an object
    // sorted by name.
    nlohmann::json document{{"by", by == CompareBy::score ? "score" : "energy"},
                            {"rankings", rankings},
                            {"version_not_recorded", version_not_recorded},
                            {"not_ranked", with_reasons(c.not_ranked, &FoundRun::not_ranked_because)},
                            {"failed_checks", with_reasons(c.failed_checks, &FoundRun::failed_check)}};
    if (by == CompareBy::energy) {
        nlohmann::json unavailable = nlohmann::json::array();
        for (const FoundRun& r : c.energy_not_available) unavailable.push_back(run_json(r));
        document["energy_not_available"] = std::move(unavailable);
    }
    // Puts the fleet's keys at the top level beside the rankings. A new key in fleet_json must not
    // repeat one used above, or it would replace it.
    document.update(fleet_json(fleet));
    // With the replace handler, bytes that are not valid UTF-8, which a file path may hold, become
    // the replacement character. The default handler would throw and no document would be written.
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace pyrelite

namespace pyrelite {

namespace {

nlohmann::json ab_set_json(const std::vector<AbRun>& runs, const RunStatistics& s) {
    nlohmann::json set = median_json(s);
    set["relative_mad"] = s.relative_mad;
    nlohmann::json values = nlohmann::json::array(), outliers = nlohmann::json::array();
    for (const AbRun& r : runs) {
        values.push_back(r.value);
        // An outlier is listed a second time with its explanation; it also stays in values.
        if (r.outlier) {
            outliers.push_back({{"source", r.source},
                                {"computer_name", r.machine},
                                {"value", r.value},
                                {"explanation", r.explanation}});
        }
    }
    set["values"] = std::move(values);
    set["outliers"] = std::move(outliers);
    return set;
}

// Describes one kind of work done by set A, set B or both. When one side has no runs, the keys of
// the change and verdict are left out altogether, not written as null.
nlohmann::json ab_row_json(const AbRow& row) {
    const SetComparison& c = row.comparison;
    std::optional<double> lower, upper;
    if (c.change_interval) {
        lower = c.change_interval->lower;
        upper = c.change_interval->upper;
    }
    nlohmann::json j{{"version", row.version},
                     {"type", stored_name(row.type)},
                     {"work", row.work},
                     {"measured_by", c.by == MeasuredBy::score ? "score" : "time_seconds"},
                     {"a", ab_set_json(row.a, c.a)},
                     {"b", ab_set_json(row.b, c.b)}};
    if (!row.a.empty() && !row.b.empty()) {
        // The change stays a fraction, but the margin is turned into a percentage to suit its key:
        // 0.02 is written as 2.
        j.update({{"change", c.change},
                  {"change_ci_lower", number_or_null(lower)},
                  {"change_ci_upper", number_or_null(upper)},
                  {"p_value", number_or_null(c.p_value)},
                  {"test", c.test == SetTest::none ? nlohmann::json(nullptr) : nlohmann::json(stored_name(c.test))},
                  {"margin_percent", 100.0 * c.margin},
                  {"verdict", stored_name(c.verdict)},
                  {"verdict_text", verdict_text(c)}});
    }
    return j;
}

}  // namespace

// Uses ab_row_json for the shared rows and for those of one set alone, so the three lists have the
// same shape apart from the change and verdict.
void write_ab_json(const AbComparison& ab, std::ostream& out) {
    const auto rows_json = [](const std::vector<AbRow>& rows) {
        nlohmann::json list = nlohmann::json::array();
        for (const AbRow& row : rows) list.push_back(ab_row_json(row));
        return list;
    };
    nlohmann::json set_apart = nlohmann::json::array();
    for (const AbSetApart& s : ab.set_apart) {
        nlohmann::json j = run_json(s.run);
        // A bare char would be stored as a number, 'A' as 65; a string of one character keeps it
        // text.
        j["set"] = std::string(1, s.set);
        j["reason"] = s.reason;
        set_apart.push_back(std::move(j));
    }
    const nlohmann::json document{{"margin_percent", ab.margin_percent},
                                  {"comparisons", rows_json(ab.rows)},
                                  {"only_in_a", rows_json(ab.only_in_a)},
                                  {"only_in_b", rows_json(ab.only_in_b)},
                                  {"not_compared", std::move(set_apart)}};
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace pyrelite
