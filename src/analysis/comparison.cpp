/*
 * Turns runs gathered from several files into rankings per version and run type. compare_runs
 * makes two passes: the first drops repeats, found through a hash of the identifying fields, and
 * lets a later copy fill in what the kept one lacks; the second puts each kept run into one list,
 * either of those set apart or of its version. rank then sorts each version's lists and works out
 * shared ranks and ratios to the best. The second pass moves runs out of the vector that the first
 * one indexes, so it must come after.
 */
#include "analysis/comparison.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace pyrelite {

namespace {

// The same run, wherever it was found.
auto identity(const FoundRun& r) {
    return std::tie(r.result.type, r.result.date, r.result.system.cpu_name, r.result.threads, r.result.time_seconds,
                    r.result.score, r.result.version);
}

// The file a run was found in: its source without the line number.
std::string_view file_of(const FoundRun& r) {
    const std::string_view source = r.source;
    return source.substr(0, source.rfind(':'));
}

// Must mix only fields that identity compares: a field hashed here but not compared there could
// put copies of one run under different hashes, and they would no longer be found as the same.
std::size_t identity_hash(const FoundRun& r) {
    std::size_t h = std::hash<RunType>{}(r.result.type);
    const auto mix = [&h](std::size_t value) { h ^= value + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(r.result.date));
    mix(std::hash<std::string>{}(r.result.system.cpu_name));
    mix(std::hash<std::int32_t>{}(r.result.threads));
    mix(std::hash<double>{}(r.result.time_seconds));
    mix(std::hash<std::int32_t>{}(r.result.score.value_or(-1)));
    mix(std::hash<std::string>{}(r.result.version));
    return h;
}

// The figure a ranking orders by: the score, or the energy of the run's one image.
double ranked_figure(const FoundRun& r, CompareBy by) {
    // Dereferences without a check: compare_runs sends only runs with a score here, and by energy
    // only those with a measured energy.
    return by == CompareBy::score ? static_cast<double>(*r.result.score) : *r.result.environment.energy_joules;
}

std::vector<RankedRun> rank(std::vector<FoundRun> runs, CompareBy by) {
    // More score is better; less energy is.
    const auto better = [by](double a, double b) { return by == CompareBy::score ? a > b : a < b; };
    std::stable_sort(runs.begin(), runs.end(), [&](const FoundRun& a, const FoundRun& b) {
        const double figure_a = ranked_figure(a, by), figure_b = ranked_figure(b, by);
        if (figure_a != figure_b) return better(figure_a, figure_b);
        // Equal figures put the shorter time first but still share a rank, as ranks come from the
        // figures alone.
        return a.result.time_seconds < b.result.time_seconds;
    });
    std::vector<double> figures;
    figures.reserve(runs.size());
    for (const FoundRun& run : runs) figures.push_back(ranked_figure(run, by));
    const std::vector<std::int32_t> ranks = competition_ranks(figures);
    std::vector<RankedRun> ranked;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RankedRun r;
        r.rank = ranks[i];
        const double figure = figures[i], best = figures.front();
        if (by == CompareBy::score) {
            r.relative = best > 0 ? figure / best : 0.0;
        } else {
            // Inverted so that the best is 1.0 here too: 50 J at best against 80 J gives 50 / 80 =
            // 0.625.
            r.relative = figure > 0 ? best / figure : 0.0;
        }
        r.run = std::move(runs[i]);
        ranked.push_back(std::move(r));
    }
    return ranked;
}

// The leading number of a version part, and what follows it.
std::pair<std::string_view, std::string_view> split_number(std::string_view part) {
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    // Leading zeros go but the last digit stays, so "007" becomes "7" and "0" stays "0"; that lets
    // compare_versions judge size by length. "rc1" gives an empty number and the rest "rc1".
    std::string_view number = part.substr(0, digits);
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    return {number, part.substr(digits)};
}

}  // namespace

std::vector<std::int32_t> competition_ranks(const std::vector<double>& ordered_figures) {
    std::vector<std::int32_t> ranks;
    ranks.reserve(ordered_figures.size());
    for (std::size_t i = 0; i < ordered_figures.size(); ++i) {
        // For 900, 850, 850, 700 the third takes the rank 2 before it and the fourth gets 3 + 1 =
        // 4. Only neighbours are compared, so equal figures must stand together.
        const bool tied = i > 0 && ordered_figures[i] == ordered_figures[i - 1];
        ranks.push_back(tied ? ranks.back() : static_cast<std::int32_t>(i + 1));
    }
    return ranks;
}

int compare_versions(const std::string& a, const std::string& b) {
    std::string_view left = a, right = b;
    // Runs until both texts are used up; the shorter one supplies empty parts, whose empty number
    // is shorter than any digits, so "1.2" comes before "1.2.0".
    while (!left.empty() || !right.empty()) {
        const std::string_view left_part = left.substr(0, left.find('.'));
        const std::string_view right_part = right.substr(0, right.find('.'));
        left.remove_prefix(std::min(left.size(), left_part.size() + 1));
        right.remove_prefix(std::min(right.size(), right_part.size() + 1));
        const auto [left_number, left_rest] = split_number(left_part);
        const auto [right_number, right_rest] = split_number(right_part);
        // Numbers of any length: the longer is the larger, then digit by digit.
        if (left_number.size() != right_number.size()) return left_number.size() < right_number.size() ? -1 : 1;
        if (const int order = left_number.compare(right_number); order != 0) return order < 0 ? -1 : 1;
        if (const int order = left_rest.compare(right_rest); order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

Comparison compare_runs(std::vector<FoundRun> runs, std::optional<RunType> type, CompareBy by) {
    Comparison c;
    std::vector<FoundRun> kept;
    // Each kept run's position, found by the hash of what identifies a run: a collection of 100,000
    // runs is compared in well under a second, where comparing each with all would take minutes.
    std::unordered_multimap<std::size_t, std::size_t> kept_by_identity;
    for (FoundRun& run : runs) {
        if (type && run.result.type != *type) continue;
        if (kept.capacity() == 0) kept.reserve(runs.size());
        const std::size_t hash = identity_hash(run);
        const auto [first, last] = kept_by_identity.equal_range(hash);
        // Runs with the same hash may still differ, so identity decides. The map holds positions
        // in kept, and these stay valid as the vector grows.
        const auto same =
            std::find_if(first, last, [&](const auto& entry) { return identity(kept[entry.second]) == identity(run); });
        if (same == last) {
            kept_by_identity.emplace(hash, kept.size());
            kept.push_back(std::move(run));
            continue;
        }
        FoundRun& earlier = kept[same->second];
        // Judged against the first copy found: after a.jsonl:3, a copy at a.jsonl:9 counts as
        // repeated and one at b.jsonl:1 as a duplicate.
        ++(file_of(earlier) == file_of(run) ? c.repeated : c.duplicates);
        // A history file does not say where the run was or what disturbed it; its --json line does.
        RunResult& kept_run = earlier.result;
        // These fields are taken together or not at all, so that they come from the same copy of
        // the run. Once either name is filled, later copies change nothing.
        if (kept_run.system.os_name.empty() && kept_run.system.computer_name.empty()) {
            kept_run.system.os_name = std::move(run.result.system.os_name);
            kept_run.system.computer_name = std::move(run.result.system.computer_name);
            RunEnvironment& e = kept_run.environment;
            e.virtual_machine = std::move(run.result.environment.virtual_machine);
            e.steal_share = run.result.environment.steal_share;
            e.throttle_events = run.result.environment.throttle_events;
            e.energy_joules = run.result.environment.energy_joules;
            e.average_watts = run.result.environment.average_watts;
        }
    }
    runs = {};  // what is kept has moved out

    struct Runs {
        std::string version;
        std::vector<FoundRun> single, multi;
    };
    // Sorting by compare_versions, reversed, puts the newest first and gives "1.02" and "1.2" one
    // entry, which keeps the spelling met first.
    std::map<std::string, Runs, bool (*)(const std::string&, const std::string&)> by_version(
        [](const std::string& a, const std::string& b) { return compare_versions(a, b) > 0; });
    for (FoundRun& run : kept) {
        // The order of these tests matters: a run with several reasons lands in the first list
        // that applies, and past the second test a score is certain, which ranked_figure and the
        // last sort rely on.
        if (!run.failed_check.empty()) {
            c.failed_checks.push_back(std::move(run));
        } else if (!run.not_ranked_because.empty() || !run.result.score) {
            c.not_ranked.push_back(std::move(run));
        } else if (run.result.version.empty()) {
            c.version_not_recorded.push_back(std::move(run));
        } else if (by == CompareBy::energy && !run.result.environment.energy_joules) {
            c.energy_not_available.push_back(std::move(run));
        } else {
            Runs& v = by_version[run.result.version];
            if (v.version.empty()) v.version = run.result.version;
            (run.result.type == RunType::single ? v.single : v.multi).push_back(std::move(run));
        }
    }
    for (auto& [version, runs_of_version] : by_version) {
        c.versions.push_back({runs_of_version.version, rank(std::move(runs_of_version.single), by),
                              rank(std::move(runs_of_version.multi), by)});
    }
    std::stable_sort(c.version_not_recorded.begin(), c.version_not_recorded.end(),
                     [](const FoundRun& a, const FoundRun& b) {
                         if (a.result.type != b.result.type) return a.result.type == RunType::single;
                         return *a.result.score > *b.result.score;
                     });
    return c;
}

}  // namespace pyrelite
