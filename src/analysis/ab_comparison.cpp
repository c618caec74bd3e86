/*
 * Compares two sets of benchmark runs, A and B, by pairing only those that did the same work.
 * compare_ab first sets apart each run that why_not_compared gives a reason against, then groups
 * the rest by version, run type and the text of work_of. For each group runs_of marks the outliers
 * of either side against that side's own median and asks explanation_of for a cause, and
 * compare_sets judges the two lists of values. Groups that only one set has go to lists of their
 * own. The groups hold pointers into the caller's vectors, so nothing may alter those vectors
 * during the call.
 */
#include "analysis/ab_comparison.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "analysis/comparison.h"
#include "analysis/machine_groups.h"
#include "bench/records.h"
#include "bench/standard_image.h"
#include "sysinfo/run_conditions.h"
#include "text/count_text.h"

namespace pyrelite {

namespace {

constexpr const char* standard_work = "the standard benchmark";

// Why a run cannot be compared, or empty.
std::string why_not_compared(const FoundRun& r) {
    // The first reason that applies is the only one reported, so the order of these checks decides
    // what the user reads.
    if (!r.failed_check.empty()) return r.failed_check;
    if (r.result.verified == false) return "its image differs from the reference";
    if (r.emulated()) return emulated_reason;
    if (r.result.version.empty()) return "its version is not recorded, and scores compare only within one";
    if (r.not_ranked_because.empty()) return {};
    // An unranked run needs its configuration because work_of describes it by that; a ranked run
    // has already returned above.
    if (!r.result.config) return "no configuration recorded to compare it by";
    // These two reasons bar a run from ranking, but it can still be compared with runs of the same
    // work. Any other reason sets it apart.
    if (r.not_ranked_because == custom_configuration_reason || r.not_ranked_because == partial_run_reason) return {};
    return r.not_ranked_because;
}

using WorkKey = std::tuple<std::string, RunType, std::string>;  // version, type, work

// What most runs of a set share: the machine and the worker count an odd run is held against. Where
// the set has only one of either, none.
struct SetMajority {
    std::optional<std::string> machine;
    std::optional<std::int32_t> threads;
};

SetMajority majority_of(const std::vector<const FoundRun*>& set) {
    std::map<std::string, int> machines;
    std::map<std::int32_t, int> threads;
    for (const FoundRun* run : set) {
        ++machines[machine_of(*run)];
        ++threads[run->result.threads];
    }
    // Needs a map that is not empty, which the size checks below ensure. On a tie the smallest key
    // wins: two runs with 4 workers and two with 8 give 4.
    const auto most = [](const auto& counts) {
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& x, const auto& y) { return x.second < y.second; })
            ->first;
    };
    SetMajority majority;
    if (machines.size() > 1) majority.machine = most(machines);
    if (threads.size() > 1) majority.threads = most(threads);
    return majority;
}

// What a run's line recorded that would make it slower or faster than its set's others.
std::string explanation_of(const FoundRun& r, const SetMajority& majority) {
    const RunEnvironment& e = r.result.environment;
    std::vector<std::string> causes;
    // The share is a fraction of 1, so 0.052 is printed as 5.2 %.
    if (e.steal_share && *e.steal_share > steal_note_share) {
        causes.push_back("STEAL: the hypervisor gave " + number_text(100.0 * *e.steal_share, "%.1f %%") +
                         " of the processor time to other guests");
    }
    if (e.throttle_events && *e.throttle_events > 0) causes.push_back("THROTTLED: the processor throttled");
    if (r.result.suspended_seconds && *r.result.suspended_seconds > 0) {
        causes.push_back("the machine was suspended for " + number_text(*r.result.suspended_seconds, "%.0f s"));
    }
    if (majority.threads && r.result.threads != *majority.threads) {
        causes.push_back("ran " + count_text(r.result.threads, "worker") + " where most of its set ran " +
                         std::to_string(*majority.threads));
    }
    if (majority.machine && machine_of(r) != *majority.machine)
        causes.push_back("another machine than most of its set");
    if (causes.empty()) return "nothing its line recorded explains it";
    std::string text;
    for (const std::string& cause : causes) text += (text.empty() ? "" : "; ") + cause;
    return text;
}

std::vector<AbRun> runs_of(const std::vector<const FoundRun*>& set, MeasuredBy by) {
    std::vector<double> values;
    // A score is read without a check, so every run that counts as the standard benchmark must
    // carry one.
    for (const FoundRun* r : set) values.push_back(by == MeasuredBy::score ? *r->result.score : r->result.time_seconds);
    const double median = median_of(values);
    // A score is a whole number: runs a point apart are alike, however steady the rest.
    const double least_deviation = by == MeasuredBy::score ? 1.0 : 0.0;
    // With scores 500, 500, 500 and 501 the median deviation is 0; the floor of 1 makes the reach
    // outlier_deviations points instead of nothing. Times have no such floor.
    const double reach = outlier_deviations * std::max(median_absolute_deviation(values, median), least_deviation);
    const SetMajority majority = majority_of(set);
    std::vector<AbRun> runs;
    for (std::size_t i = 0; i < set.size(); ++i) {
        AbRun run{set[i]->source, machine_of(*set[i]), values[i], false, {}};
        run.outlier = std::fabs(values[i] - median) > reach;
        if (run.outlier) run.explanation = explanation_of(*set[i], majority);
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

// The text doubles as the grouping key: two runs meet in a row only if it is equal to the letter,
// so a change of wording here also changes what is compared.
std::string work_of(const FoundRun& r) {
    // The same configuration and tiles render the same bytes everywhere: the digest tells the work.
    if (r.not_ranked_because.empty()) return standard_work;
    if (!r.result.config) return "a run that records no configuration";
    const BenchmarkConfig& c = *r.result.config;
    const std::int64_t tiles = tile_count_for(c.width, c.height, c.tile_size);
    std::string work = renders_standard_image(c)
                           ? "part of the standard image"
                           : "a custom image: " + std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                                 std::to_string(c.samples) + " samples, depth " + std::to_string(c.max_depth);
    // A 640 x 360 image in tiles of 32 has 20 x 12 = 240 tiles, so a run that stopped at 100 adds
    // "100 of 240 tiles".
    if (r.result.tiles_rendered && *r.result.tiles_rendered < tiles) {
        work += ", " + std::to_string(*r.result.tiles_rendered) + " of " + count_text(tiles, "tile");
    }
    return work + ", image " + r.result.sha256.substr(0, 8);
}

AbComparison compare_ab(const std::vector<FoundRun>& a, const std::vector<FoundRun>& b, std::optional<RunType> type,
                        double margin_percent) {
    AbComparison result;
    result.margin_percent = margin_percent;
    std::map<WorkKey, std::pair<std::vector<const FoundRun*>, std::vector<const FoundRun*>>> work;
    const auto sort_in = [&](const std::vector<FoundRun>& runs, char set) {
        for (const FoundRun& r : runs) {
            // Filtered before the check for reasons, so a run of the other type is not listed as
            // set apart.
            if (type && r.result.type != *type) continue;
            if (std::string reason = why_not_compared(r); !reason.empty()) {
                result.set_apart.push_back({set, r, std::move(reason)});
                continue;
            }
            auto& sides = work[{r.result.version, r.result.type, work_of(r)}];
            (set == 'A' ? sides.first : sides.second).push_back(&r);
        }
    };
    sort_in(a, 'A');
    sort_in(b, 'B');
    for (const auto& [key, sides] : work) {
        AbRow row;
        std::tie(row.version, row.type, row.work) = key;
        // Only the standard benchmark is compared by score; all other work is compared by its time
        // in seconds.
        const MeasuredBy by = row.work == standard_work ? MeasuredBy::score : MeasuredBy::time;
        row.a = runs_of(sides.first, by);
        row.b = runs_of(sides.second, by);
        std::vector<double> a_values, b_values;
        // Outliers stay in the values: they are marked for the reader, not removed from the
        // comparison.
        for (const AbRun& r : row.a) a_values.push_back(r.value);
        for (const AbRun& r : row.b) b_values.push_back(r.value);
        row.comparison = compare_sets(a_values, b_values, by, margin_percent);
        // A key exists only once a run was added to it, so at most one side is empty. The list is
        // picked before the row is moved from.
        auto& list = row.a.empty() ? result.only_in_b : row.b.empty() ? result.only_in_a : result.rows;
        list.push_back(std::move(row));
    }
    // Newest version first, then single-core before multi-core, then the standard benchmark first.
    const auto order = [](const AbRow& x, const AbRow& y) {
        // The map orders versions as plain text, which puts 1.10 before 1.9, so they are compared
        // again here as versions.
        if (const int v = compare_versions(x.version, y.version); v != 0) return v > 0;
        if (x.type != y.type) return x.type == RunType::single;
        return (x.work == standard_work) > (y.work == standard_work);
    };
    for (auto* list : {&result.rows, &result.only_in_a, &result.only_in_b}) {
        // Stable, so different custom works of one version and type keep the map's alphabetical
        // order.
        std::stable_sort(list->begin(), list->end(), order);
    }
    return result;
}

}  // namespace pyrelite
