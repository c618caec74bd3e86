#include "cli/run_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/engine.h"
#include "bench/run_series.h"
#include "bench/run_verdict.h"
#include "bench/standard_image.h"
#include "bench/stress_loop.h"
#include "bench/stress_verdict.h"
#include "bench/time_estimate.h"
#include "cli/exit_status.h"
#include "cli/info_command.h"
#include "cli/png_file.h"
#include "cli/progress.h"
#include "cli/record_run.h"
#include "cli/repeat_summary.h"
#include "cli/run_report.h"
#include "cli/usage_error.h"
#include "history/history_path.h"
#include "history/history_store.h"
#include "platform/cancel_signals.h"
#include "platform/keep_awake.h"
#include "platform/processor_count.h"
#include "platform/terminal.h"
#include "pyrelite_version.h"
#include "results/pseudonym.h"
#include "results/run_result.h"
#include "results/system_info_json.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/system_info_text.h"
#include "sysinfo/system_probe.h"
#include "text/count_text.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

enum class RunEnd { completed, cancelled, failed };

// Starts one run and polls it until it ends, showing progress and turning a signal into a cancel.
// `conditions`, when given, reads its counters just before the run starts and samples the clock while
// the run is watched.
RunEnd run_and_watch(BenchmarkEngine& engine, const BenchmarkConfig& config, const std::vector<std::int32_t>& tiles,
                     std::ostream& progress_out, RunConditionsMeter* conditions = nullptr) {
    // The engine publishes its tile count only once the run thread has cut the tiles.
    const auto total = static_cast<std::int32_t>(
        tiles.empty() ? tile_count_for(config.width, config.height, config.tile_size) : std::ssize(tiles));
    ProgressReporter progress(progress_out, is_terminal(StandardStream::error));
    const TimeLeftEstimator estimator(config, tiles);
    const auto asked_at = std::chrono::steady_clock::now();
    if (conditions) conditions->begin();
    engine.start(config, tiles);
    bool cancelling = false;
    while (engine.is_running()) {
        if (conditions) conditions->sample();
        if (cancel_was_requested() && !cancelling) {
            // Said at once: with many workers on few processors the tiles in progress can take long.
            engine.cancel();
            cancelling = true;
            progress.finish();
            progress_out << "Cancelling: waiting for the " << count_text(engine.tiles_in_progress(), "tile")
                         << " in progress; Ctrl-C again quits at once.\n"
                         << std::flush;
        }
        if (!cancelling) {
            // Until the run thread has begun its timed interval, run_started_at() still holds the last run's.
            const auto started = std::max(engine.run_started_at(), asked_at);
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const std::int32_t done = engine.tiles_completed();
            progress.update(done, total, elapsed, estimator.seconds_left(done, elapsed));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (engine.has_result()) {
        progress.update(engine.tiles_completed(), total, engine.result().time_seconds);
    }
    progress.finish();
    if (cancel_was_requested()) return RunEnd::cancelled;
    return engine.has_result() ? RunEnd::completed : RunEnd::failed;
}


std::span<const std::uint8_t> whole_frame(const BenchmarkEngine& engine) {
    return {engine.pixels(), std::size_t{4} * engine.frame_width() * engine.frame_height()};
}

// Said before the first run: the processors this process may use, the opening line, and whatever
// would make the runs slower than the machine can go.
void say_before_runs(const RunOptions& options, const std::vector<BenchmarkConfig>& configs,
                     const UsableProcessors& processors, const SystemInfo& system, const OthersLoadMeter& others_load,
                     std::ostream& human, std::ostream& err) {
    if (options.mode != RunMode::single && !options.threads && processors.limited()) {
        human << usable_processors_notice(processors) << '\n';
    }
    HistoryStore history(default_history_path());
    history.load();
    human << run_opening_line(configs, !options.tiles.empty(), history.entries(), system.cpu_name) << '\n' << std::flush;

    if (options.threads && *options.threads > processors.count) {
        const std::string processors_text =
            std::to_string(processors.count) + (processors.count == 1 ? " logical processor" : " logical processors");
        err << "warning: " << *options.threads << " worker threads on "
            << (processors.limited() ? "the " + processors_text + " this process may use" : processors_text)
            << ": the workers take turns, so the run takes longer than it needs to\n";
    }
    if (options.environment_warnings) {
        const bool scored = std::all_of(configs.begin(), configs.end(),
                                        [&](const BenchmarkConfig& c) { return would_be_scored(c, options.tiles); });
        for (const std::string& warning : benchmark_environment_warnings(others_load, scored)) {
            err << "warning: " << printable(warning) << '\n';
        }
    }
}

// Writes the last run's image where --image asks; false when it could not be written.
bool write_image(const std::string& path, const BenchmarkEngine& engine, std::ostream& human, std::ostream& err) {
    const std::string error = write_png_file(path, whole_frame(engine), engine.frame_width(), engine.frame_height());
    if (!error.empty()) {
        err << "pyrelite-cli: could not write the image to " << printable(path) << ": " << error << '\n';
        return false;
    }
    human << "Image written to " << printable(path) << '\n';
    return true;
}

// Everything the runs of one command share.
struct RunContext {
    const RunOptions& options;
    UsableProcessors processors;
    SystemInfo system;
    SystemInfo system_in_lines;  // as the JSON lines give it: the machine's name may be a pseudonym
    VirtualMachine virtual_machine;
    Emulation emulation;
    bool kept_awake = false;
    std::ostream& out;    // JSON lines with --json, else the human text
    std::ostream& human;  // progress, results and notes for people
    std::ostream& err;
};

// The report of one completed run: judged, printed, and recorded when scored. Returns the status
// it contributes (a run slept through or a record that failed is a failure, a wrong image its own).
int report_run(const RunContext& c, const BenchmarkConfig& config, const BenchmarkEngine& engine, RunReport& report) {
    const std::string emulated_on = c.emulation.emulated ? c.emulation.machine : std::string();
    const FinishedRun run{config, report.result, whole_frame(engine), c.options.tiles, c.system.cpu_name, emulated_on};
    report.verdict = judge_run(run);
    // Recorded before a word is printed: whatever becomes of the output (a reader that has gone), the
    // run is kept. What the recording says follows the report, as people read it.
    int status = exit_status::success;
    std::ostringstream recorded;
    const std::optional<HistoryEntry> entry = history_entry_of(run, report.verdict);
    if (entry && c.options.record_history && !record_run(*entry, default_history_path(), recorded)) {
        status = exit_status::failure;
    }
    print_report(report, c.human);
    c.human << recorded.str() << std::flush;
    if (c.options.json) {
        c.out << run_result_json(run_result_of(report, c.processors, c.system_in_lines)).dump() << '\n' << std::flush;
    }
    if (report.verdict.wrong_image()) return exit_status::wrong_image;
    // The next run may well be measured undisturbed: it goes on, and the status tells the script.
    if (report.verdict.suspended()) status = exit_status::failure;
    return status;
}

// How a wait before a run ended.
enum class WaitEnd { done, cancelled, wrong_tile, failed };

// Renders checked standard tiles on the run's workers for the soak's time, so that its clock starts
// with the processor in its steady state. A wrong tile there is a wrong result like any other.
WaitEnd soak(const RunContext& c, const BenchmarkConfig& config) {
    c.human << "Soaking: standard tiles on " << count_text(config.threads, "worker") << " for "
            << number_text(c.options.soak_seconds, "%g") << " s before the clock starts...\n"
            << std::flush;
    StressConfig stress;
    stress.workers = config.threads;
    stress.processors = c.processors.count;
    stress.duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(c.options.soak_seconds));
    StressLoop loop(stress);
    while (!loop.time_is_up() && !cancel_was_requested() && loop.mismatch_count() == 0 && loop.failure().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    loop.stop();
    loop.wait();
    if (const std::string failure = loop.failure(); !failure.empty()) {
        c.err << "pyrelite-cli: the soak failed: " << printable(failure) << '\n';
        return WaitEnd::failed;
    }
    if (loop.mismatch_count() > 0) {
        const TileMismatch m = loop.take_new_mismatches().front();
        c.err << "FAIL: tile " << m.tile << " differed from the reference while soaking (" << mismatch_processor_text(m)
              << "): this machine computes wrong results under load; no run follows.\n";
        return WaitEnd::wrong_tile;
    }
    if (cancel_was_requested()) return WaitEnd::cancelled;
    c.human << "  " << count_text(loop.tiles_checked(), "tile") << " checked, none wrong.\n" << std::flush;
    return WaitEnd::done;
}

WaitEnd cool_down(const RunContext& c) {
    c.human << "Cooling down for " << number_text(c.options.cooldown_seconds, "%g") << " s...\n" << std::flush;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(c.options.cooldown_seconds));
    while (std::chrono::steady_clock::now() < until) {
        if (cancel_was_requested()) return WaitEnd::cancelled;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WaitEnd::done;
}

SeriesRule series_rule(const RunOptions& options) {
    SeriesRule rule;
    rule.automatic = options.repeat_auto;
    rule.planned_runs = options.repeat_auto ? options.max_runs : options.repeat.value_or(1);
    rule.least_runs = least_auto_runs;
    rule.target_spread = options.target_spread_percent / 100.0;
    rule.max_minutes = options.max_minutes;
    return rule;
}

// Runs the series, reporting each run; stops at a wrong image, a cancel or, for an automatic series,
// by its rule. Returns the status.
int run_series(const RunContext& c, RunSeries series, BenchmarkEngine& engine) {
    const RunOptions& options = c.options;
    const SeriesRule rule = series_rule(options);
    const std::size_t types = options.mode == RunMode::both ? 2 : 1;
    const auto series_started = std::chrono::steady_clock::now();
    std::vector<RepeatedRuns> completed;
    std::vector<RunConditions> completed_conditions;
    std::string stopped_because;
    auto print_summary = [&](bool cancelled) {
        if (series.repeat() < 2 || completed.empty()) return;
        const RepeatSummary summary{
            .version = program_version,
            .cancelled = cancelled,
            .types = completed,
            .rule = rule,
            .rounds_done = static_cast<std::int32_t>(series.runs_finished() / types),
            .stopped_because = cancelled ? "it was cancelled" : stopped_because,
            .soak_seconds = options.soak_seconds,
            .cooldown_seconds = options.cooldown_seconds,
            .environment = run_environment(c.virtual_machine, c.emulation, combined_conditions(completed_conditions))};
        c.human << repeat_summary_text(summary) << std::flush;
        if (options.json) c.out << repeat_summary_json(summary).dump() << '\n' << std::flush;
    };
    const auto cancelled = [&] {
        c.err << "Cancelled before the run began.\n";
        print_summary(true);
        return exit_status::interrupted;
    };
    int status = exit_status::success;
    while (!series.done()) {
        const BenchmarkConfig config = series.next();
        if (series.runs_finished() > 0 && options.cooldown_seconds > 0 && cool_down(c) == WaitEnd::cancelled) {
            return cancelled();
        }
        if (series.repeat() > 1) {
            c.human << "Run " << series.round() << " of " << (rule.automatic ? "at most " : "") << series.repeat()
                    << ": ";
        }
        RunReport report;
        report.config = config;
        report.kept_awake = c.kept_awake;
        report.virtual_machine = c.virtual_machine;
        report.emulation = c.emulation;
        report.partial = !options.tiles.empty();
        report.tiles_rendered = report.partial ? options.tiles.size()
                                               : static_cast<std::size_t>(tile_count_for(config.width, config.height, config.tile_size));
        report.soak_seconds = options.soak_seconds;
        report.cooldown_seconds = options.cooldown_seconds;
        c.human << run_title(config, report.tiles_rendered, report.partial) << '\n' << std::flush;
        if (options.soak_seconds > 0) {
            switch (soak(c, config)) {
                case WaitEnd::cancelled:
                    return cancelled();
                case WaitEnd::wrong_tile:
                    print_summary(false);
                    return exit_status::wrong_image;
                case WaitEnd::failed:
                    return exit_status::failure;
                case WaitEnd::done:
                    break;
            }
        }

        RunConditionsMeter conditions;
        switch (run_and_watch(engine, config, options.tiles, c.err, &conditions)) {
            case RunEnd::cancelled:
                c.err << "Cancelled after " << engine.tiles_completed() << " of " << engine.tile_count() << " tiles; "
                      << (completed.empty() ? "nothing was recorded" : "this run was not recorded") << ".\n";
                print_summary(true);
                return exit_status::interrupted;
            case RunEnd::failed:
                c.err << "pyrelite-cli: the run failed: " << engine.run_error() << '\n';
                return exit_status::failure;
            case RunEnd::completed: break;
        }
        report.result = engine.result();
        engine.clear_result();
        report.conditions = conditions.finish(report.result.time_seconds);
        const int run_status = report_run(c, config, engine, report);
        if (run_status != exit_status::success) status = run_status;
        series.finished(report.verdict);  // a wrong image gets no further run and no record
        // A run the machine slept through has no honest time: it stays out of the series' figures.
        if (!report.verdict.suspended() && !report.verdict.wrong_image()) {
            add_repeated_run(completed, report.result.type, report.verdict.scored(), report.result.score,
                             report.result.time_seconds);
            completed_conditions.push_back(report.conditions);
        }
        if (report.verdict.wrong_image()) {
            stopped_because = "a run's image differed from the reference";
        } else if (series.runs_finished() % types == 0) {
            const auto rounds = static_cast<std::int32_t>(series.runs_finished() / types);
            const double minutes =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - series_started).count() / 60.0;
            if (std::string reason = reason_to_stop(rule, completed, rounds, minutes); !reason.empty()) {
                stopped_because = std::move(reason);
                series.cancel();  // it has run enough
            } else if (series.done()) {
                stopped_because = "the " + std::to_string(rounds) + " runs planned are done";
            }
        }
    }
    print_summary(false);
    return status;
}

}  // namespace

int run_benchmark_command(const RunOptions& options, std::ostream& out, std::ostream& err) {
    std::ostream& human = options.json ? err : out;
    const UsableProcessors processors = usable_processors();
    if (std::string error = run_options_error(options, processors); !error.empty()) {
        return usage_error(err, "run", error);
    }
    const std::vector<BenchmarkConfig> configs = run_configs(options, processors);
    // Before anything starts: a run whose name could not be hidden must not print it.
    PseudonymSalt salt;
    if (options.anonymize) {
        salt = pseudonym_salt(options.salt);
        if (!salt.error.empty()) {
            err << "pyrelite-cli: " << printable(salt.error) << "; give a salt with --salt\n";
            return exit_status::failure;
        }
        if (!salt.warning.empty()) err << "warning: " << printable(salt.warning) << '\n';
    }
    // A run that would be recorded is refused before it starts, not after its minutes, where nothing
    // can be recorded.
    const bool scored = std::any_of(configs.begin(), configs.end(),
                                    [&](const BenchmarkConfig& c) { return would_be_scored(c, options.tiles); });
    if (options.record_history && scored) {
        const std::string history = default_history_path();
        if (const std::string problem = why_runs_cannot_be_recorded(history); !problem.empty()) {
            err << "pyrelite-cli: no run can be recorded in " << printable(history) << ": " << printable(problem)
                << "; --no-history runs without recording\n";
            return exit_status::failure;
        }
    }
    // Other programs' load is measured from here on, while the machine's facts are read.
    const OthersLoadMeter others_load;
    SystemInfo system = probe_system();
    say_before_runs(options, configs, processors, system, others_load, human, err);
    probe_gpu(system);

    install_cancel_handlers();
    // One request for every run of the command, and the pauses between them.
    const KeepAwake awake;
    if (!awake.held()) {
        err << "note: could not keep the machine awake: " << printable(awake.failure())
            << ". A run the machine sleeps through is not scored.\n";
    }
    SystemInfo system_in_lines = system;
    if (options.anonymize) {
        // Of the name as the lines would give it, invalid UTF-8 replaced, as it always was.
        system_in_lines.computer_name = pseudonym(salt.salt, utf8_text(system.computer_name).get<std::string>());
        human << "The machine's name in the JSON lines is the pseudonym " << system_in_lines.computer_name
              << " (salted with " << (options.salt.empty() ? "the salt kept in " + printable(salt.origin) : "--salt")
              << ").\n";
    }
    const RunContext context{
        options, processors, system, std::move(system_in_lines), read_virtual_machine(), read_emulation(), awake.held(),
        out,     human,      err};
    BenchmarkEngine engine;
    const std::int32_t repeat = options.repeat_auto ? options.max_runs : options.repeat.value_or(1);
    int status = run_series(context, RunSeries(configs, repeat), engine);
    // A cancelled or failed run leaves no image worth writing.
    if (status == exit_status::interrupted || !engine.run_error().empty()) return status;
    if (!options.image_path.empty() && !write_image(options.image_path, engine, human, err) &&
        status == exit_status::success) {
        status = exit_status::failure;
    }
    return status;
}

std::vector<std::int32_t> verify_sample_tiles() {
    std::vector<std::int32_t> tiles;
    const auto total = static_cast<std::int32_t>(standard_tile_digests().size());
    for (std::int32_t i = 0; i < total; i += 50) tiles.push_back(i);
    return tiles;
}

int run_verify_command(std::ostream& out, std::ostream& err) {
    const UsableProcessors processors = usable_processors();
    const BenchmarkConfig config = standard_config(processors.count);
    const std::vector<std::int32_t> tiles = verify_sample_tiles();
    if (processors.limited()) out << usable_processors_notice(processors) << '\n';
    out << "Rendering " << tiles.size() << " tiles of the standard image on " << count_text(processors.count, "thread")
        << " and comparing them with the reference...\n"
        << std::flush;

    install_cancel_handlers();
    BenchmarkEngine engine;
    switch (run_and_watch(engine, config, tiles, err)) {
        case RunEnd::cancelled: err << "Cancelled.\n"; return exit_status::interrupted;
        case RunEnd::failed: err << "pyrelite-cli: the run failed: " << engine.run_error() << '\n'; return exit_status::failure;
        case RunEnd::completed: break;
    }
    const double seconds = engine.result().time_seconds;
    const ImageCheck check = check_standard_image(whole_frame(engine), tiles);
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, "%.2f s", seconds);
    if (check.verified()) {
        out << "PASS: all " << check.checked_tiles.size() << " tiles match the reference bit for bit (" << time_text << ").\n";
        return exit_status::success;
    }
    out << "FAIL: " << check.mismatched_tiles.size() << " of " << check.checked_tiles.size()
        << " tiles differ from the reference: " << format_tile_list(check.mismatched_tiles, 20) << ".\n"
        << "This machine or this build computes wrong results; its benchmark scores cannot be trusted.\n";
    return exit_status::wrong_image;
}

}  // namespace pyrelite
