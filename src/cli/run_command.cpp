#include "cli/run_command.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/engine.h"
#include "bench/run_verdict.h"
#include "bench/standard_image.h"
#include "bench/time_estimate.h"
#include "cli/exit_status.h"
#include "cli/info_command.h"
#include "cli/png_file.h"
#include "cli/printable_text.h"
#include "cli/progress.h"
#include "cli/record_run.h"
#include "cli/repeat_summary.h"
#include "history/history_path.h"
#include "history/history_store.h"
#include "history/past_runs.h"
#include "platform/cancel_signals.h"
#include "platform/keep_awake.h"
#include "platform/processor_count.h"
#include "platform/terminal.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/system_info_text.h"
#include "sysinfo/system_probe.h"
#include "pyrelite_version.h"

namespace pyrelite {

namespace {

constexpr std::int32_t kMaxImageEdge = 16384;
constexpr std::int32_t kMaxSamples = 1 << 16;
constexpr std::int32_t kMaxDepth = 1000;  // ray_color recurses once per bounce
constexpr std::int32_t kMaxTileSize = 4096;

// "Multi-core run: 2 threads, 1920 x 1080, 128 samples, depth 50, 2 of 2040 tiles".
std::string run_title(const BenchmarkConfig& c, std::size_t tiles_rendered, bool partial) {
    const std::int64_t image_tiles = tile_count_for(c.width, c.height, c.tile_size);
    char text[200];
    std::snprintf(text, sizeof text, "%s run: %d thread%s, %d x %d, %d samples, depth %d, ",
                  c.threads == 1 ? "Single-core" : "Multi-core", c.threads, c.threads == 1 ? "" : "s", c.width,
                  c.height, c.samples, c.max_depth);
    std::string title = text;
    if (partial) title += std::to_string(tiles_rendered) + " of ";
    title += std::to_string(image_tiles) + (image_tiles == 1 ? " tile" : " tiles");
    return title;
}

std::string tiles_text(std::int32_t count) { return std::to_string(count) + (count == 1 ? " tile" : " tiles"); }

// What one finished run produced, as reported to the user and to scripts.
struct RunReport {
    BenchmarkConfig config;
    BenchmarkResult result;
    bool partial = false;
    std::size_t tiles_rendered = 0;
    RunVerdict verdict;
    bool kept_awake = false;  // the system agreed not to suspend during the run
};

void print_report(const RunReport& r, std::ostream& human) {
    const RunVerdict& v = r.verdict;
    char time_text[64];
    std::snprintf(time_text, sizeof time_text, "%.3f s", r.result.time_seconds);
    human << "  type      " << r.result.type << '\n'
          << "  threads   " << r.result.threads << '\n'
          << "  time      " << time_text;
    if (r.result.time_seconds >= 60.0) human << " (" << format_duration(r.result.time_seconds) << ')';
    human << '\n';
    if (v.scored()) {
        human << "  score     " << r.result.score << '\n';
    } else {
        human << "  score     none: " << no_score_text(v) << '\n';
    }
    human << "  date      " << r.result.date << '\n' << "  sha256    " << v.image.image_sha256 << '\n';
    if (!v.compared) {
        human << "  verified  not checked: no reference exists for a custom configuration\n";
    } else if (v.image.verified()) {
        human << "  verified  yes: " << (r.partial ? "every rendered tile matches" : "the image matches")
              << " the reference bit for bit\n";
    } else {
        human << "  verified  NO: " << v.image.mismatched_tiles.size() << " tile(s) differ from the reference: "
              << format_tile_list(v.image.mismatched_tiles, 20) << '\n'
              << "This machine or this build computed wrong results; the time"
              << (r.partial ? "" : " and score") << " mean" << (r.partial ? "s" : "") << " nothing.\n";
    }
    if (v.suspended()) {
        human << "The machine was suspended during the run: its time is not the processor's. Nothing was recorded.\n";
    }
}

nlohmann::json report_json(const RunReport& r, const UsableProcessors& processors, const nlohmann::json& system) {
    const RunVerdict& v = r.verdict;
    nlohmann::json j;
    j["version"] = program_version;
    j["type"] = r.result.type;
    j["threads"] = r.result.threads;
    j["logical_threads"] = processors.machine;
    j["usable_processors"] = processors.count;
    j["processor_limit"] = processors.limited() ? nlohmann::json(processors.limit) : nlohmann::json();
    j["time_seconds"] = r.result.time_seconds;
    j["score"] = v.scored() ? nlohmann::json(r.result.score) : nlohmann::json(nullptr);
    j["date"] = r.result.date;
    j["sha256"] = v.image.image_sha256;
    j["verified"] = v.compared ? nlohmann::json(v.image.verified()) : nlohmann::json(nullptr);
    if (!v.image.mismatched_tiles.empty()) j["mismatched_tiles"] = v.image.mismatched_tiles;
    j["custom"] = !v.compared;
    j["partial"] = r.partial;
    j["tiles_rendered"] = r.tiles_rendered;
    j["kept_awake"] = r.kept_awake;
    if (v.suspended()) j["suspended_seconds"] = v.suspended_seconds;
    j["config"] = {{"samples", r.config.samples},     {"max_depth", r.config.max_depth},
                   {"tile_size", r.config.tile_size}, {"threads", r.config.threads},
                   {"width", r.config.width},         {"height", r.config.height}};
    j["system"] = system;
    return j;
}

enum class RunEnd { completed, cancelled, failed };

// Starts one run and polls it until it ends, showing progress and turning a signal into a cancel.
RunEnd run_and_watch(BenchmarkEngine& engine, const BenchmarkConfig& config, const std::vector<std::int32_t>& tiles,
                     std::ostream& progress_out) {
    // The engine publishes its tile count only once the run thread has cut the tiles.
    const auto total = static_cast<std::int32_t>(
        tiles.empty() ? tile_count_for(config.width, config.height, config.tile_size) : std::ssize(tiles));
    ProgressReporter progress(progress_out, is_terminal(StandardStream::error));
    const TimeLeftEstimator estimator(config, tiles);
    const auto asked_at = std::chrono::steady_clock::now();
    engine.start(config, tiles);
    bool cancelling = false;
    while (engine.is_running()) {
        if (cancel_was_requested() && !cancelling) {
            // Said at once: with many workers on few processors the tiles in progress can take long.
            engine.cancel();
            cancelling = true;
            progress.finish();
            progress_out << "Cancelling: waiting for the " << tiles_text(engine.tiles_in_progress())
                         << " in progress; Ctrl-C again quits at once.\n" << std::flush;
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

}  // namespace

std::string run_opening_line(const std::vector<BenchmarkConfig>& configs, bool partial,
                             const std::vector<HistoryEntry>& history, std::string_view cpu) {
    std::string line = "Ctrl-C cancels.";
    if (partial) return line;
    std::vector<std::string> took;
    for (const BenchmarkConfig& config : configs) {
        if (!renders_standard_image(config)) continue;
        const std::string type = run_type_for(config.threads);
        if (const auto last = latest_run_like(history, type, config.threads, cpu)) {
            took.push_back((type == "single" ? "the single-core run " : "the multi-core run ") +
                           std::string(took.empty() ? "took " : "") + format_duration(last->time_seconds));
        }
    }
    if (took.empty()) return line;
    line += " Last time on this machine " + took[0];
    if (took.size() > 1) line += " and " + took[1];
    return line + ".";
}

std::vector<BenchmarkConfig> run_configs(const RunOptions& o, std::int32_t processor_count) {
    BenchmarkConfig base = standard_config(1);
    if (o.width) base.width = *o.width;
    if (o.height) base.height = *o.height;
    if (o.samples) base.samples = *o.samples;
    if (o.depth) base.max_depth = *o.depth;
    if (o.tile_size) base.tile_size = *o.tile_size;
    BenchmarkConfig multi = base;
    multi.threads = o.threads.value_or(std::max(1, processor_count));
    switch (o.mode) {
        case RunMode::single: return {base};
        case RunMode::multi: return {multi};
        case RunMode::both: return {base, multi};
    }
    return {};
}

std::string run_options_error(const RunOptions& o, std::int32_t processor_count) {
    struct Limit {
        const char* flag;
        const std::optional<std::int32_t>& value;
        std::int32_t max;
    } limits[] = {
        {"--width", o.width, kMaxImageEdge}, {"--height", o.height, kMaxImageEdge},
        {"--samples", o.samples, kMaxSamples}, {"--depth", o.depth, kMaxDepth},
        {"--tile", o.tile_size, kMaxTileSize},
        {"--threads", o.threads, std::max(kMaxTypedThreads, processor_count)},
        {"--repeat", o.repeat, kMaxRepeat},
    };
    for (const Limit& l : limits) {
        if (l.value && (*l.value < 1 || *l.value > l.max)) {
            return std::string(l.flag) + " must be between 1 and " + std::to_string(l.max) + ", not " +
                   std::to_string(*l.value);
        }
    }
    if (o.threads && o.mode == RunMode::single) return "--threads cannot be combined with --single (it runs on one worker)";
    for (const BenchmarkConfig& c : run_configs(o, processor_count)) {
        if (std::string error = config_error(c); !error.empty()) return error;
        const std::int64_t count = tile_count_for(c.width, c.height, c.tile_size);
        for (std::int32_t index : o.tiles) {
            if (index < 0 || index >= count) {
                return "--tiles: tile " + std::to_string(index) + " does not exist; this image has tiles 0 to " +
                       std::to_string(count - 1);
            }
        }
    }
    return {};
}

std::int64_t image_tile_count(const RunOptions& options) {
    RunOptions image_only;
    image_only.width = options.width;
    image_only.height = options.height;
    image_only.tile_size = options.tile_size;
    if (!run_options_error(image_only, 1).empty()) return 0;
    const BenchmarkConfig config = run_configs(image_only, 1).front();
    return tile_count_for(config.width, config.height, config.tile_size);
}

bool parse_tile_list(std::string_view text, std::int64_t tile_count, std::vector<std::int32_t>& tiles,
                     std::string& error) {
    const std::string last_tile = std::to_string(tile_count - 1);
    auto parse_index = [&](std::string_view part, std::int64_t& value) {
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec == std::errc::result_out_of_range && end == part.data() + part.size() && part.front() != '-') {
            error = "--tiles: tile " + std::string(part) + " does not exist; this image has tiles 0 to " + last_tile;
            return false;
        }
        if (ec != std::errc() || end != part.data() + part.size() || value < 0) {
            error = "--tiles: '" + std::string(part) + "' is not a tile index (a whole number from 0)";
            return false;
        }
        if (value >= tile_count) {
            error = "--tiles: tile " + std::to_string(value) + " does not exist; this image has tiles 0 to " + last_tile;
            return false;
        }
        return true;
    };
    // Ranges first, merged, then expanded: repeating a range costs nothing, and the list that comes
    // out holds each of the image's tiles at most once.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        std::int64_t first = 0, last = 0;
        if (dash == std::string_view::npos || dash == 0) {
            if (!parse_index(item, first)) return false;
            last = first;
        } else if (!parse_index(item.substr(0, dash), first) || !parse_index(item.substr(dash + 1), last)) {
            return false;
        } else if (last < first) {
            error = "--tiles: the range '" + std::string(item) + "' runs backwards";
            return false;
        }
        ranges.emplace_back(first, last);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(ranges.begin(), ranges.end());
    tiles.clear();
    std::int64_t next = 0;  // every tile below this one is in `tiles` already, or was never asked for
    for (auto [first, last] : ranges) {
        for (std::int64_t i = std::max(first, next); i <= last; ++i) tiles.push_back(static_cast<std::int32_t>(i));
        next = std::max(next, last + 1);
    }
    return true;
}

int run_benchmark_command(const RunOptions& options, std::ostream& out, std::ostream& err) {
    std::ostream& human = options.json ? err : out;
    const UsableProcessors processors = usable_processors();
    if (std::string error = run_options_error(options, processors.count); !error.empty()) {
        err << "pyrelite-cli: " << error << ". See 'pyrelite-cli run --help'.\n";
        return exit_status::kUsage;
    }
    const std::vector<BenchmarkConfig> configs = run_configs(options, processors.count);
    const bool scored = std::all_of(configs.begin(), configs.end(),
                                    [&](const BenchmarkConfig& c) { return would_be_scored(c, options.tiles); });
    // Other programs' load is measured from here on, while the machine's facts are read.
    const OthersLoadMeter others_load;

    SystemInfo system = probe_system();
    HistoryStore history(default_history_path());
    history.load();
    if (options.mode != RunMode::single && !options.threads && processors.limited()) {
        human << usable_processors_notice(processors) << '\n';
    }
    human << run_opening_line(configs, !options.tiles.empty(), history.entries(), system.cpu_name) << '\n' << std::flush;

    if (options.threads && *options.threads > processors.count) {
        const std::string processors_text =
            std::to_string(processors.count) + (processors.count == 1 ? " logical processor" : " logical processors");
        err << "warning: " << *options.threads << " worker threads on "
            << (processors.limited() ? "the " + processors_text + " this process may use" : processors_text)
            << ": the workers take turns, so the run takes longer than it needs to\n";
    }
    probe_gpu(system);
    if (options.environment_warnings) {
        for (const std::string& warning : benchmark_environment_warnings(others_load, scored)) {
            err << "warning: " << printable(warning) << '\n';
        }
    }

    const nlohmann::json system_json = system_info_json(system);

    install_cancel_handlers();
    // One request for every run of the command, and the pauses between them.
    const KeepAwake awake;
    if (!awake.held()) {
        err << "note: could not keep the machine awake: " << printable(awake.failure())
            << ". A run the machine sleeps through is not scored.\n";
    }
    BenchmarkEngine engine;
    int status = exit_status::kSuccess;
    // A repeated series alternates the types of --both (single, multi, single, ...), so that a change
    // in the machine during the series, other load or heat, touches both types alike.
    std::vector<BenchmarkConfig> series;
    const std::int32_t repeat = options.repeat.value_or(1);
    for (std::int32_t round = 0; round < repeat; ++round) series.insert(series.end(), configs.begin(), configs.end());
    std::vector<RepeatedRuns> completed;
    auto print_summary = [&](bool cancelled) {
        if (repeat < 2 || completed.empty()) return;
        human << repeat_summary_text(completed, cancelled) << std::flush;
        if (options.json) out << repeat_summary_json(completed, cancelled).dump() << '\n' << std::flush;
    };
    for (std::size_t run_number = 0; run_number < series.size(); ++run_number) {
        const BenchmarkConfig& config = series[run_number];
        if (repeat > 1) {
            human << "Run " << run_number / configs.size() + 1 << " of " << repeat << ": ";
        }
        RunReport report;
        report.config = config;
        report.kept_awake = awake.held();
        report.partial = !options.tiles.empty();
        report.tiles_rendered = report.partial ? options.tiles.size()
                                               : static_cast<std::size_t>(tile_count_for(config.width, config.height, config.tile_size));
        human << run_title(config, report.tiles_rendered, report.partial) << '\n' << std::flush;

        switch (run_and_watch(engine, config, options.tiles, err)) {
            case RunEnd::cancelled:
                err << "Cancelled after " << engine.tiles_completed() << " of " << engine.tile_count()
                    << " tiles; " << (completed.empty() ? "nothing was recorded" : "this run was not recorded")
                    << ".\n";
                print_summary(true);
                return exit_status::kInterrupted;
            case RunEnd::failed:
                err << "pyrelite-cli: the run failed: " << engine.run_error() << '\n';
                return exit_status::kFailure;
            case RunEnd::completed: break;
        }
        report.result = engine.result();
        engine.clear_result();
        const std::span<const std::uint8_t> frame(engine.pixels(),
                                                  std::size_t{4} * engine.frame_width() * engine.frame_height());
        report.verdict = judge_run(FinishedRun{config, report.result, frame, options.tiles, system.cpu_name});

        print_report(report, human);
        if (options.json) out << report_json(report, processors, system_json).dump() << '\n' << std::flush;
        if (report.verdict.wrong_image()) {
            status = exit_status::kWrongImage;
            break;  // a machine that computes wrong results gets no further run and no record
        }
        // The next run may well be measured undisturbed: it goes on, and the status tells the script.
        if (report.verdict.suspended()) status = exit_status::kFailure;
        if (report.verdict.entry && options.record_history &&
            !record_run(*report.verdict.entry, default_history_path(), human)) {
            status = exit_status::kFailure;
        }
        // A run the machine slept through has no honest time: it stays out of the series' figures.
        if (!report.verdict.suspended()) {
            add_repeated_run(completed, report.result.type, report.verdict.scored(), report.result.score,
                             report.result.time_seconds);
        }
    }
    print_summary(false);

    if (!options.image_path.empty()) {
        const std::span<const std::uint8_t> frame(engine.pixels(),
                                                  std::size_t{4} * engine.frame_width() * engine.frame_height());
        const std::string error = write_png_file(options.image_path, frame, engine.frame_width(), engine.frame_height());
        if (error.empty()) {
            human << "Image written to " << printable(options.image_path) << '\n';
        } else {
            err << "pyrelite-cli: could not write the image to " << printable(options.image_path) << ": " << error
                << '\n';
            if (status == exit_status::kSuccess) status = exit_status::kFailure;
        }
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
    out << "Rendering " << tiles.size() << " tiles of the standard image on " << processors.count
        << " thread(s) and comparing them with the reference...\n" << std::flush;

    install_cancel_handlers();
    BenchmarkEngine engine;
    switch (run_and_watch(engine, config, tiles, err)) {
        case RunEnd::cancelled: err << "Cancelled.\n"; return exit_status::kInterrupted;
        case RunEnd::failed: err << "pyrelite-cli: the run failed: " << engine.run_error() << '\n'; return exit_status::kFailure;
        case RunEnd::completed: break;
    }
    const double seconds = engine.result().time_seconds;
    const ImageCheck check = check_standard_image(
        std::span(engine.pixels(), std::size_t{4} * engine.frame_width() * engine.frame_height()), tiles);
    char time_text[32];
    std::snprintf(time_text, sizeof time_text, "%.2f s", seconds);
    if (check.verified()) {
        out << "PASS: all " << check.checked_tiles.size() << " tiles match the reference bit for bit (" << time_text << ").\n";
        return exit_status::kSuccess;
    }
    out << "FAIL: " << check.mismatched_tiles.size() << " of " << check.checked_tiles.size()
        << " tiles differ from the reference: " << format_tile_list(check.mismatched_tiles, 20) << ".\n"
        << "This machine or this build computes wrong results; its benchmark scores cannot be trusted.\n";
    return exit_status::kWrongImage;
}

}  // namespace pyrelite
