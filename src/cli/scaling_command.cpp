/*
 * Measures how the tile rate grows with the number of workers and reports it as a table, a summary
 * and an exit status. run_scaling_command turns the machine's shape into a plan, and run_sweep
 * runs a fresh StressLoop for each point in turn until one does not end as measured. The Sweep
 * gathers the measured points, and its end value selects the verdict, the result word and the exit
 * status. The point of one unheld worker has to come first, because each speed-up is divided by
 * its rate as soon as a point is done. With --json the text moves to err, leaving out to the JSON
 * lines.
 */
#include "cli/scaling_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/stress_loop.h"
#include "bench/stress_verdict.h"
#include "bench/time_estimate.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "cli/stress_command.h"
#include "cli/usage_error.h"
#include "platform/cancel_signals.h"
#include "platform/processor_count.h"
#include "pyrelite_version.h"
#include "results/scaling_records.h"
#include "sysinfo/system_probe.h"
#include "text/count_text.h"

namespace pyrelite {

namespace {

using Clock = std::chrono::steady_clock;

// Upper limit of --seconds, which is one hour for each point.
constexpr double max_seconds = 3600.0;

// How a point ended. In a Sweep, measured also means "carry on": the loop in run_sweep runs only
// while the end has this value.
enum class PointEnd { measured, wrong_tile, cancelled, failed };

std::string point_label(const ScalingPoint& p) {
    std::string label = std::to_string(p.workers) + (p.workers == 1 ? " worker" : " workers");
    if (!p.core_type.empty()) label += " on a " + p.core_type + " core";
    return label;
}

// Stands in when the options bring no machine of their own, so that the plan itself depends only
// on the values it is given.
MachineShape this_machine() {
    MachineShape machine;
    const UsableProcessors usable = usable_processors();
    machine.usable = usable.count;
    machine.logical = usable.machine;
    machine.physical_cores = probe_system().physical_cores;
    machine.core_types = processor_core_types();
    return machine;
}

}  // namespace

// Gathers worker counts with repeats allowed, then sorts them and drops the duplicates. With 6
// cores and 12 usable processors, doubling gives 1, 2, 4, 8; adding 6 and 12 makes the sweep 1, 2,
// 4, 6, 8, 12.
ScalingPlan scaling_plan(const MachineShape& machine, const std::vector<std::int32_t>& typed) {
    // At least 1, so that the doubling below yields a point even for a count of zero.
    const std::int32_t usable = std::max(1, machine.usable);
    std::vector<std::int32_t> counts;
    if (!typed.empty()) {
        counts = typed;
        // The base of the speed-ups; if the user typed 1 as well, the duplicate goes away below.
        counts.push_back(1);
    } else {
        for (std::int32_t n = 1; n <= usable; n *= 2) counts.push_back(n);
        // A process limited to fewer processors than there are cores gets its own limit here,
        // which then merges with the usable count added next. An unknown core count (0) adds
        // nothing.
        if (machine.physical_cores > 0) counts.push_back(std::min(machine.physical_cores, usable));
        counts.push_back(usable);
    }
    std::sort(counts.begin(), counts.end());
    // std::unique removes only neighbouring repeats, so the sort has to come before it. The sort
    // also brings the single worker to the front.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());

    ScalingPlan plan;
    for (std::int32_t n : counts) plan.points.push_back(ScalingPoint{n, {}, {}});
    // The held points go behind the plain counts, so that the rate of the free single worker is
    // known when their speed-up is computed. Typed counts get no held points.
    if (typed.empty()) {
        for (const CoreType& type : machine.core_types)
            plan.points.push_back(ScalingPoint{1, type.name, type.processors});
    }
    auto measured = [&](std::int32_t n) { return std::find(counts.begin(), counts.end(), n) != counts.end(); };
    // Both points must really be in the plan: with 6 cores and 12 logical processors, typing
    // "6,12" allows the comparison and typing "12" does not. A process that may use only 8 of the
    // 12 gets none either, as its full count would not load every second thread.
    plan.smt_uplift = machine.physical_cores > 0 && machine.logical > machine.physical_cores &&
                      usable == machine.logical && measured(machine.physical_cores) && measured(machine.logical);
    return plan;
}

// Reads the list item by item and stops at the first bad one. The counts read before it stay in
// `counts`, so the list is meaningful only when this returns true.
bool parse_thread_list(const std::string& text, std::int32_t max, std::vector<std::int32_t>& counts,
                       std::string& error) {
    counts.clear();
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        std::size_t used = 0;
        long value = 0;
        try {
            value = std::stol(item, &used);
        } catch (const std::exception&) {
            // std::stol throws on text that is no number and on one too large for long; zero
            // characters used sends both to the error below.
            used = 0;
        }
        // The whole item must have been consumed, which refuses "4x"; an empty item, as in "4,,2",
        // has already failed in std::stol. The range check also makes the narrowing to 32 bits
        // below lossless.
        if (used == 0 || used != item.size() || value < 1 || value > max) {
            error = "--threads takes worker counts from 1 to " + std::to_string(max) + " separated by commas, not '" +
                    text + "'";
            return false;
        }
        counts.push_back(static_cast<std::int32_t>(value));
    }
    // std::getline yields no empty item after a final comma, so "1,2," would pass the loop and is
    // caught here. Empty text yields no item at all, and testing the counts first keeps back()
    // from being called on an empty string.
    if (counts.empty() || text.back() == ',') {
        error = "--threads takes worker counts from 1 to " + std::to_string(max) + " separated by commas, not '" +
                text + "'";
        return false;
    }
    return true;
}
namespace {

std::string scaling_options_error(const ScalingOptions& options) {
    // Written as the accepted range rather than the refused one, so that NaN, for which both
    // comparisons are false, ends in the error.
    if (options.seconds >= 1.0 && options.seconds <= max_seconds) return {};
    char text[160];
    std::snprintf(text, sizeof text, "--seconds must be from 1 to %.0f, not %g", max_seconds, options.seconds);
    return text;
}

void print_scaling_start(std::ostream& human, const ScalingPlan& plan, const MachineShape& machine, double seconds) {
    human << "Scaling: " << count_text(static_cast<std::int64_t>(plan.points.size()), "point") << " of about "
          << format_duration(seconds) << " each, standard tiles checked against the reference (" << machine.usable
          << " usable processor" << (machine.usable == 1 ? "" : "s") << ", "
          << (machine.physical_cores > 0 ? std::to_string(machine.physical_cores) : std::string("unknown"))
          << " cores)."
          << " A profile, not a score.\n"
          << std::flush;
}

// The points measured, and why the sweep stopped where it did.
struct Sweep {
    std::vector<ScalingPointRecord> results;  // their speed-ups once the sweep is over
    PointEnd end = PointEnd::measured;
    std::string failure;  // why a worker failed, for PointEnd::failed
};

// Used both for the loop's own limit and for the wait on it, so that the two agree on when the
// point's time is over.
Clock::duration point_duration(const ScalingOptions& options) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
}

StressConfig point_config(const ScalingPoint& point, const ScalingOptions& options) {
    StressConfig config;
    config.workers = point.workers;
    config.tile_order = options.tile_order;
    config.corrupt_tile = options.corrupt_tile;
    // Empty for the plain points, whose workers may then run on any processor.
    config.pin_to = point.processors;
    config.duration = point_duration(options);  // no tile begins after the point's time
    return config;
}

// Waits for the point's time to pass, or for what stops the sweep: a cancel, a failed worker, a
// wrong tile.
PointEnd wait_for_point_time(StressLoop& loop, Clock::duration duration) {
    // Polls every 50 ms. The time is tested last, so a cancel, a failure or a wrong tile seen in
    // the same round takes precedence over a normal end. The answer is provisional, since tiles
    // still in progress can change it once they are checked.
    while (true) {
        if (cancel_was_requested()) return PointEnd::cancelled;
        if (!loop.failure().empty()) return PointEnd::failed;
        if (loop.mismatch_count() > 0) return PointEnd::wrong_tile;
        if (Clock::now() - loop.started_at() >= duration) return PointEnd::measured;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// How a point ended, once its last tiles are checked: by the stability test's verdict, so that one
// of them wrong fails the sweep as it fails the test. A point without a wrong tile was measured,
// whatever its rate.
PointEnd end_after_the_last_tiles(StressLoop& loop, PointEnd end) {
    // Only a cancel is carried over from the wait; wrong tiles and failures are read afresh from
    // the loop. A point whose time passed normally but whose last tile came out wrong therefore
    // ends as wrong_tile.
    const FinishedStress point{loop.tiles_checked(), loop.mismatch_count(), end == PointEnd::cancelled,
                               !loop.failure().empty()};
    switch (judge_stress(point)) {
        case StressVerdict::fail:
            return PointEnd::wrong_tile;
        case StressVerdict::cancelled:
            return PointEnd::cancelled;
        case StressVerdict::error:
            return PointEnd::failed;
        case StressVerdict::nothing_checked:
        case StressVerdict::pass:
            return PointEnd::measured;
    }
    // Reached only by a value outside the cases above, which then counts as a failure rather than
    // as a measurement.
    return PointEnd::failed;
}

// Measures one point into `sweep`; its line of progress ends on `err`, with the wrong tiles it found.
void measure_point(const ScalingPoint& point, const ScalingOptions& options, Sweep& sweep, std::ostream& err) {
    const Clock::time_point setup_start = Clock::now();
    // An optional, so that the construction can sit inside the try while the loop lives on after
    // it.
    std::optional<StressLoop> loop;
    try {
        loop.emplace(point_config(point, options));
    } catch (const std::exception& error) {
        sweep.failure = error.what();
        sweep.end = PointEnd::failed;
        err << '\n' << std::flush;  // ends the point's line of progress before the failure is said
        return;
    }
    ScalingPointRecord result{.workers = point.workers, .core_type = point.core_type};
    // From before the construction to the loop's own start, so the cost of starting the workers is
    // kept apart from the measured time.
    result.setup_seconds = seconds_between(setup_start, loop->started_at());
    sweep.end = wait_for_point_time(*loop, point_duration(options));
    // The tiles in progress finish and count: the point's time runs until the last worker ends.
    loop->stop();
    // Everything read below counts on this wait: before it, tiles could still finish and change
    // the counts, the failure text and the list of mismatches.
    loop->wait();
    result.seconds = seconds_between(loop->started_at(), Clock::now());
    result.tiles_checked = loop->tiles_checked();
    result.weighted_tiles = loop->weighted_tiles_checked();
    // The time includes the wait for the last tiles, as do the tiles counted: 42 weighted tiles in
    // 10.5 s give 4 per second, even if the point was asked to last 10 s.
    result.weighted_tiles_per_second = result.seconds > 0.0 ? result.weighted_tiles / result.seconds : 0.0;
    sweep.end = end_after_the_last_tiles(*loop, sweep.end);
    if (sweep.end == PointEnd::failed) sweep.failure = loop->failure();
    err << (sweep.end == PointEnd::measured ? " done\n" : "\n") << std::flush;
    // Printed after the point's line has ended, so that the messages start on lines of their own.
    for (const TileMismatch& m : loop->take_new_mismatches()) err << mismatch_text(m) << '\n';
    if (sweep.end == PointEnd::measured) sweep.results.push_back(result);
}

// The rate of the unheld point with `workers` workers, if the sweep measured it.
std::optional<double> unpinned_rate(const std::vector<ScalingPointRecord>& results, std::int64_t workers) {
    for (const ScalingPointRecord& r : results) {
        if (r.workers == workers && r.core_type.empty()) return r.weighted_tiles_per_second;
    }
    return std::nullopt;
}

// A point's speed-up over one worker that may run anywhere (1 is always in the plan, and first); 0
// when that was not measured.
void add_speed_up(ScalingPointRecord& r, const std::vector<ScalingPointRecord>& results) {
    const double base = unpinned_rate(results, 1).value_or(0.0);
    r.speed_up = base > 0.0 ? r.weighted_tiles_per_second / base : 0.0;
    r.efficiency = r.speed_up / static_cast<double>(r.workers);
}

// Measures the plan's points in order, up to the first that does not end by its time. With --json
// each point's line is printed the moment it is measured: a sweep killed half-way keeps what it found.
Sweep run_sweep(const ScalingPlan& plan, const ScalingOptions& options, std::ostream& out, std::ostream& err) {
    Sweep sweep;
    for (std::size_t i = 0; i < plan.points.size() && sweep.end == PointEnd::measured; ++i) {
        err << "[" << i + 1 << "/" << plan.points.size() << "] " << point_label(plan.points[i]) << "..." << std::flush;
        const std::size_t measured = sweep.results.size();
        measure_point(plan.points[i], options, sweep, err);
        // No new record means that the point ended the sweep; the loop condition then sees the
        // changed end and stops. Without this check the previous point would be printed a second
        // time.
        if (sweep.results.size() == measured) continue;
        add_speed_up(sweep.results.back(), sweep.results);
        if (options.json) out << scaling_point_json(sweep.results.back()).dump() << '\n' << std::flush;
    }
    return sweep;
}

// Efficiency is stored as a fraction and shown as a percentage: 0.875 prints as 87.5 %.
std::string point_row(const ScalingPointRecord& r) {
    char line[256];
    std::snprintf(line, sizeof line, "  %7lld  %6lld  %19.3f  %8.2fx  %9.1f %%  %7.1f s",
                  static_cast<long long>(r.workers), static_cast<long long>(r.tiles_checked),
                  r.weighted_tiles_per_second, r.speed_up, 100.0 * r.efficiency, r.seconds);
    return line + (r.core_type.empty() ? "" : "  (held to the " + r.core_type + " cores)");
}

// The table of the points measured.
void print_points(const std::vector<ScalingPointRecord>& results, std::ostream& human) {
    if (!results.empty()) {
        human << "\n  workers   tiles   tiles/s (weighted)   speed-up   efficiency     time\n";
    }
    for (const ScalingPointRecord& r : results) human << point_row(r) << '\n';
}

// What every logical processor gives over one worker per core, where the sweep measured both.
void add_smt_uplift(const std::vector<ScalingPointRecord>& results, const MachineShape& machine, std::ostream& human,
                    ScalingSummary& summary) {
    const std::optional<double> cores = unpinned_rate(results, machine.physical_cores),
                                all = unpinned_rate(results, machine.logical);
    if (!cores || !all || *cores <= 0.0) return;
    char line[256];
    std::snprintf(line, sizeof line, "Multithreading uplift: %+.1f %% (%d workers against %d, one per core)",
                  100.0 * (*all / *cores - 1.0), machine.logical, machine.physical_cores);
    human << line << '\n';
    summary.smt_uplift = *all / *cores - 1.0;
}

// One worker held to each core type of a hybrid processor, against one unheld worker.
void add_core_type_rates(const std::vector<ScalingPointRecord>& results, std::ostream& human, ScalingSummary& summary) {
    const double base = unpinned_rate(results, 1).value_or(0.0);
    for (const ScalingPointRecord& r : results) {
        if (r.core_type.empty() || base <= 0.0) continue;
        char line[256];
        std::snprintf(line, sizeof line, "One worker on a %s core: %.3f weighted tiles/s (%.2fx one unheld worker)",
                      r.core_type.c_str(), r.weighted_tiles_per_second, r.weighted_tiles_per_second / base);
        human << line << '\n';
        summary.core_type_rates.push_back({r.core_type, r.weighted_tiles_per_second});
    }
}

const char* scaling_result(PointEnd end) {
    return end == PointEnd::measured     ? "complete"
           : end == PointEnd::wrong_tile ? "fail"
           : end == PointEnd::cancelled  ? "cancelled"
                                         : "error";
}

// A complete sweep needs no closing words. A failure goes to err in either mode, the other two
// endings to the stream for people.
void print_scaling_verdict(const Sweep& sweep, std::ostream& err, std::ostream& human) {
    if (sweep.end == PointEnd::wrong_tile) {
        human << "FAIL: this machine computed wrong results under load; the sweep stopped there.\n";
    } else if (sweep.end == PointEnd::cancelled) {
        human << "Cancelled; the points above were measured.\n";
    } else if (sweep.end == PointEnd::failed) {
        err << "pyrelite-cli: the sweep stopped: " << sweep.failure << '\n';
    }
}

int scaling_exit_status(PointEnd end) {
    if (end == PointEnd::wrong_tile) return exit_status::wrong_image;
    if (end == PointEnd::cancelled) return exit_status::interrupted;
    if (end == PointEnd::failed) return exit_status::failure;
    return exit_status::success;
}

}  // namespace

int run_scaling_command(const ScalingOptions& options, std::ostream& out, std::ostream& err) {
    if (std::string error = scaling_options_error(options); !error.empty()) {
        return usage_error(err, "scaling", error);
    }
    std::ostream& human = options.json ? err : out;
    const MachineShape machine = options.machine ? *options.machine : this_machine();
    const ScalingPlan plan = scaling_plan(machine, options.threads);
    // Has to come before the sweep, whose waits learn of Ctrl-C only by asking
    // cancel_was_requested().
    install_cancel_handlers();
    print_scaling_start(human, plan, machine, options.seconds);
    Sweep sweep = run_sweep(plan, options, out, err);
    print_points(sweep.results, human);
    ScalingSummary summary{.version = program_version,
                           .usable_processors = machine.usable,
                           .logical_processors = machine.logical,
                           .physical_cores = machine.physical_cores,
                           .result = scaling_result(sweep.end),
                           .smt_uplift = std::nullopt,
                           .core_type_rates = {}};
    // The uplift is given only for a sweep that ran to its end, whereas the core type rates below
    // are given for any held point that was measured.
    if (plan.smt_uplift && sweep.end == PointEnd::measured) add_smt_uplift(sweep.results, machine, human, summary);
    add_core_type_rates(sweep.results, human, summary);
    // Printed however the sweep ended, so a script finds a summary after a cancel or a failure
    // too; only refused options return without one.
    if (options.json) out << scaling_summary_json(summary).dump() << '\n';
    print_scaling_verdict(sweep, err, human);
    out << std::flush;
    human << std::flush;
    return scaling_exit_status(sweep.end);
}

}  // namespace pyrelite
