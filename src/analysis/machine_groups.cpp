/*
 * Judges machines in two ways: against others with the same processor and thread count, and
 * against a baseline's runs. machine_groups splits each ranking into groups, takes the median of
 * each machine's scores, and calls slow those too far below the median of these medians.
 * check_against_baseline takes such groups and compares each machine's scores with the baseline's
 * for the same version, type and hardware. When a limit is given, judge_against_baseline turns
 * that comparison into an outcome and, where needed, a reason.
 */
#include "analysis/machine_groups.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "text/count_text.h"

namespace pyrelite {

namespace {

// A group never calls a machine slow for less than this: runs of one machine on a quiet machine
// differ by a few percent from one another already.
constexpr double least_noise = 0.05;
constexpr double deviations_of_noise = 3.0;

std::string_view file_of_source(const std::string& source) {
    const std::string_view text = source;
    return text.substr(0, text.rfind(':'));
}

using GroupKey = std::tuple<std::string, std::int32_t>;  // processor, threads

}  // namespace

GroupSpread group_spread(const std::vector<double>& machine_medians) {
    GroupSpread spread;
    spread.median = median_of(machine_medians);
    spread.mad = median_absolute_deviation(machine_medians, spread.median);
    // The larger of the two wins: with a median of 1000 and a deviation of 10 the noise is max(50,
    // 30) = 50, with a deviation of 40 it is max(50, 120) = 120.
    spread.noise = std::max(least_noise * spread.median, deviations_of_noise * spread.mad);
    return spread;
}

bool slow_for_group(double machine_median, const GroupSpread& spread) {
    // A machine exactly at the limit is not slow: with a median of 1000 and noise of 50, 950
    // passes and 949 is slow. A machine alone in its group is its own median, so it is not called
    // slow.
    return machine_median < spread.median - spread.noise;
}

std::string machine_of(const FoundRun& run) {
    // Runs without a computer name count as one machine per file, so nameless machines are told
    // apart only by having a file each.
    return run.result.system.computer_name.empty() ? std::string(file_of_source(run.source))
                                                   : run.result.system.computer_name;
}

std::vector<MachineGroup> machine_groups(const Comparison& comparison) {
    std::vector<MachineGroup> groups;
    for (const VersionRankings& version : comparison.versions) {
        for (const auto* ranking : {&version.single, &version.multi}) {
            // Each group's machines, each machine's scores.
            std::map<GroupKey, std::map<std::string, std::vector<double>>> scores;
            for (const RankedRun& r : *ranking) {
                if (!r.run.result.score) continue;  // every ranked run has one
                scores[{r.run.result.system.cpu_name, r.run.result.threads}][machine_of(r.run)].push_back(
                    *r.run.result.score);
            }
            for (auto& [key, machines] : scores) {
                MachineGroup group;
                group.version = version.version;
                group.type = ranking == &version.single ? RunType::single : RunType::multi;
                std::tie(group.cpu, group.threads) = key;
                std::vector<double> medians;
                for (auto& [machine, machine_scores] : machines) {
                    MachineInGroup m;
                    m.machine = machine;
                    // The statistics read the scores, so they must come before the move below
                    // empties machine_scores.
                    m.statistics = run_statistics(machine_scores);
                    m.scores = std::move(machine_scores);
                    medians.push_back(m.median());
                    group.machines.push_back(std::move(m));
                }
                group.spread = group_spread(medians);
                for (MachineInGroup& m : group.machines) {
                    // 880 against a group median of 1000 gives -0.12, or 12 % below; a group
                    // median of 0 gives 0.0 instead of a division by zero.
                    m.against_group = group.spread.median > 0 ? m.median() / group.spread.median - 1.0 : 0.0;
                    m.slow = slow_for_group(m.median(), group.spread);
                }
                // Slowest first; the map gave the machines in name order, which the stable sort
                // keeps for equal medians.
                std::stable_sort(
                    group.machines.begin(), group.machines.end(),
                    [](const MachineInGroup& a, const MachineInGroup& b) { return a.median() < b.median(); });
                groups.push_back(std::move(group));
            }
        }
    }
    return groups;
}

bool machines_share_hardware(const std::vector<MachineGroup>& groups) {
    return std::any_of(groups.begin(), groups.end(), [](const MachineGroup& g) { return g.machines.size() > 1; });
}

const char* stored_name(BaselineOutcome outcome) {
    switch (outcome) {
        case BaselineOutcome::informed:
            return "informed";
        case BaselineOutcome::not_below:
            return "not_below";
        case BaselineOutcome::below:
            return "below";
        case BaselineOutcome::undetermined:
            return "undetermined";
    }
    return "";
}

// Set a is the baseline and b the machine; change and limit are fractions, so a limit of 5 % is
// 0.05. why is written for below and undetermined only; for not_below the caller's text stays as
// it was.
BaselineOutcome judge_against_baseline(const SetComparison& c, double limit, std::string& why) {
    const std::string below_by = number_text(-100.0 * c.change, "%.1f %%");
    const std::string limit_text = number_text(100.0 * limit, "%g %%");
    if (c.test == SetTest::none) {
        why = "undetermined: " + std::to_string(c.b.count) + (c.b.count == 1 ? " run" : " runs") +
              " against the baseline's " + std::to_string(c.a.count) + ", and a test needs " +
              std::to_string(least_runs_for_test) + " or more on each side (its median is " +
              number_text(100.0 * c.change, "%+.1f %%") + " against the baseline's)";
        return BaselineOutcome::undetermined;
    }
    const bool significantly_slower = c.p_value && *c.p_value < significance_level && c.change < 0.0;
    // Both are needed: with a limit of 0.05, a significant change of -0.03 is within the limit,
    // and a change of -0.08 without significance may be chance.
    if (significantly_slower && c.change < -limit) {
        why = "below the baseline by " + below_by + " (more than " + limit_text + "; " + p_value_text(*c.p_value) + ")";
        return BaselineOutcome::below;
    }
    // Passing takes evidence too: with a limit of 0.05 an interval starting at -0.04 passes, while
    // one starting at -0.07 leaves a larger loss possible and falls through to undetermined.
    if (c.change_interval && c.change_interval->lower >= -limit) return BaselineOutcome::not_below;
    why = "undetermined: its median is " + number_text(100.0 * c.change, "%+.1f %%") +
          " against the baseline's, but its runs and the baseline's spread too far to tell whether it is more than " +
          limit_text + " below";
    if (c.change_interval) {
        why += " (95 % CI " + number_text(100.0 * c.change_interval->lower, "%+.1f") + " to " +
               number_text(100.0 * c.change_interval->upper, "%+.1f %%") + ")";
    }
    return BaselineOutcome::undetermined;
}

std::vector<BaselineCheck> check_against_baseline(const std::vector<MachineGroup>& groups, const Comparison& baseline,
                                                  std::optional<double> fail_below_percent, double margin_percent) {
    // The baseline's scores by version, type, processor and thread count.
    std::map<std::tuple<std::string, RunType, std::string, std::int32_t>, std::vector<double>> baseline_scores;
    for (const VersionRankings& version : baseline.versions) {
        for (const auto* ranking : {&version.single, &version.multi}) {
            for (const RankedRun& r : *ranking) {
                if (!r.run.result.score) continue;
                // The key has no machine, so the scores of all baseline machines with this
                // hardware form one set.
                baseline_scores[{version.version, r.run.result.type, r.run.result.system.cpu_name,
                                 r.run.result.threads}]
                    .push_back(*r.run.result.score);
            }
        }
    }
    std::vector<BaselineCheck> checks;
    for (const MachineGroup& group : groups) {
        const auto found = baseline_scores.find({group.version, group.type, group.cpu, group.threads});
        for (const MachineInGroup& m : group.machines) {
            BaselineCheck check;
            check.machine = m.machine;
            check.version = group.version;
            check.type = group.type;
            check.cpu = group.cpu;
            check.threads = group.threads;
            check.statistics = m.statistics;
            if (found != baseline_scores.end()) {
                // The baseline goes first, as set a; swapping the two would reverse the direction
                // of change, which judge_against_baseline reads as slower when negative.
                check.comparison = compare_sets(found->second, m.scores, MeasuredBy::score, margin_percent);
            }
            // Without a limit the comparison is still stored, but no outcome or reason is set.
            if (fail_below_percent) {
                if (check.comparison) {
                    check.outcome = judge_against_baseline(*check.comparison, *fail_below_percent / 100.0, check.why);
                } else {
                    check.outcome = BaselineOutcome::undetermined;
                    check.why =
                        "undetermined: the baseline has no run of this version, run type, processor and thread count";
                }
            }
            checks.push_back(std::move(check));
        }
    }
    return checks;
}

}  // namespace pyrelite
