/*
 * Loads the processor with workers that render standard tiles, checks the tiles, and turns what
 * was found into a verdict. run_stress_command starts the loop, watch_until_the_end polls it until
 * reason_to_end names an end, and finish_tiles_in_progress stops it and lets the last tiles
 * finish. Only after that is the StressOutcome taken, because the counts can still change before.
 * The printed verdict, the JSON result and the exit status all derive from that outcome's
 * verdict(). A StressSession carries the loop, the rate sampler and the streams through these
 * steps; with --json the text for people goes to err.
 */
#include "cli/stress_command.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/records.h"
#include "bench/standard_image.h"
#include "bench/stress_loop.h"
#include "bench/stress_verdict.h"
#include "bench/worker_count.h"
#include "cli/exit_status.h"
#include "cli/info_command.h"
#include "cli/progress.h"
#include "cli/run_command.h"
#include "cli/run_report.h"
#include "cli/usage_error.h"
#include "platform/cancel_signals.h"
#include "platform/processor_count.h"
#include "pyrelite_version.h"
#include "results/run_result.h"
#include "text/count_text.h"

namespace pyrelite {

namespace {

constexpr double max_minutes = 525'600.0;  // a year

using Clock = std::chrono::steady_clock;

// What made the watch stop. It is not the verdict: a test that ends with time_up may still have
// found wrong tiles, and time_up or tile_limit may yet turn into cancelled while the last tiles
// finish.
enum class StressEnd { time_up, tile_limit, wrong_tile, cancelled, failed };

}  // namespace

// Tiles are numbered row by row, with rows and columns counted from 0: the tile whose number
// equals the column count is row 1, column 0. The scaling sweep prints its wrong tiles with this
// too.
std::string mismatch_text(const TileMismatch& m) {
    return "WRONG TILE at " + format_duration(m.seconds) + ": tile " + std::to_string(m.tile) + " (row " +
           std::to_string(m.tile / standard_tile_columns) + ", column " +
           std::to_string(m.tile % standard_tile_columns) + ") differs from the reference; worker " +
           std::to_string(m.worker) + " rendered it on " + mismatch_processor_text(m);
}

// Builds the line piece by piece and leaves out what was not measured: the rate against the first
// minute, the clock and the temperature appear only when they hold a value. The buffer is reused,
// so each piece is appended to the line before the next is formatted.
std::string format_stress_status(const StressStatus& s) {
    char text[256];
    std::snprintf(text, sizeof text, "%9s  %lld tiles checked  %.2f tiles/s", format_duration(s.elapsed_seconds).c_str(),
                  static_cast<long long>(s.tiles_checked), s.tiles_per_second);
    std::string line = text;
    if (s.relative_rate) {
        // The relative rate is a fraction: 0.953 prints as 95.3 %.
        std::snprintf(text, sizeof text, "  %.1f %% of the first minute's rate", 100.0 * *s.relative_rate);
        line += text;
    }
    line += "  " + std::to_string(s.errors) + (s.errors == 1 ? " error" : " errors");
    if (s.sensors.average_clock_mhz) {
        std::snprintf(text, sizeof text, "  clock %.0f MHz", *s.sensors.average_clock_mhz);
        line += text;
    }
    if (s.sensors.hottest_celsius) {
        std::snprintf(text, sizeof text, "  hottest %.0f \u00b0C", *s.sensors.hottest_celsius);
        line += text;
    }
    return line;
}

// Returns an empty string when the options are usable, which is what the caller tests for.
std::string stress_options_error(const StressOptions& o, const UsableProcessors& processors) {
    // Negating the accepted range also refuses NaN, for which both comparisons are false.
    if (!(o.minutes > 0.0 && o.minutes <= max_minutes)) {
        char text[128];
        std::snprintf(text, sizeof text, "--minutes must be more than 0 and at most %.0f (a year), not %g", max_minutes,
                      o.minutes);
        return text;
    }
    const std::int32_t max_threads = max_typed_workers(processors);
    if (o.threads && (*o.threads < 1 || *o.threads > max_threads)) {
        return "--threads must be between 1 and " + std::to_string(max_threads) + ", not " + std::to_string(*o.threads);
    }
    return {};
}

namespace {

// What the watch over a running test and its reports share.
struct StressSession {
    // The references lead to objects held by run_stress_command, the loop included, so a session
    // must not outlive that call.
    const StressOptions& options;
    std::ostream& out;  // the JSON lines with --json, else the human text
    std::ostream& err;
    std::ostream& human;  // standard error with --json, else `out`
    StressLoop& test;
    TileRateSampler rates;  // the status lines: each the rate since the one before
    std::function<CpuSensors()> read_sensors;
    std::int32_t workers;
};

// How the test ended and what it found, once its last tile was checked.
struct StressOutcome {
    StressEnd end = StressEnd::time_up;
    std::int64_t tiles = 0;
    std::int64_t errors = 0;
    double elapsed = 0.0;       // seconds from the start to the last tile checked
    double average_rate = 0.0;  // tiles per second over `elapsed`

    bool cancelled() const { return end == StressEnd::cancelled; }
    bool failed() const { return end == StressEnd::failed; }
    // Worked out from the counts at each call instead of being stored. Of the ends only cancelled
    // and failed are passed on; wrong_tile needs no flag because the error count already tells it.
    StressVerdict verdict() const { return judge_stress({tiles, errors, cancelled(), failed()}); }
};

// The minutes may be fractional: 0.5 becomes a duration of 30 s. The workers and the processors
// are passed separately, as there may be more of the former.
StressConfig stress_config(const StressOptions& options, std::int32_t workers, std::int32_t processors) {
    StressConfig config;
    config.workers = workers;
    config.tile_order = options.tile_order;
    config.corrupt_tile = options.corrupt_tile;
    config.processors = processors;
    config.duration =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(60.0 * options.minutes));
    return config;
}

// A reader given in the options replaces the real sensors; otherwise each status line reads the
// processor's own.
std::function<CpuSensors()> sensor_reader(const StressOptions& options) {
    if (options.read_sensors) return options.read_sensors;
    return [] { return read_cpu_sensors(); };
}

void print_stress_start(std::ostream& human, std::int32_t workers, double minutes) {
    human << "Stress test: " << count_text(workers, "worker") << " rendering standard tiles for "
          << format_duration(60.0 * minutes)
          << ", each checked against the reference as it is finished. Ctrl-C stops it.\n"
          << std::flush;
}

// Workers beyond the processors take turns: the user who asked for them gets no heavier load than
// the processors' count would give, and is told so.
void warn_of_taking_turns(std::ostream& human, std::ostream& err, std::int32_t workers,
                          const UsableProcessors& processors) {
    const std::int32_t usable = processors.count;
    // Without --json the two streams differ, and this flush puts the start line out before the
    // warning that follows it.
    human << std::flush;
    err << "warning: " << workers << " worker threads on the " << usable << " logical processor"
        << (usable == 1 ? "" : "s") << " this process may use"
        << (processors.limited() ? " (" + processors.limit + ")" : std::string()) << ": they take turns, "
        << count_text(usable, "tile") << " at a time, which loads the machine no more than " << usable << " worker"
        << (usable == 1 ? "" : "s") << " would\n"
        << std::flush;
}

// Starts the workers; nothing, said on `err`, when they cannot start.
std::optional<StressLoop> start_stress_loop(StressConfig config, std::ostream& err) {
    try {
        // Built in place inside the optional, so that the loop is not moved once its workers have
        // started.
        return std::optional<StressLoop>(std::in_place, std::move(config));
    } catch (const std::exception& error) {
        err << "pyrelite-cli: the stress test could not start: " << error.what() << '\n';
        return std::nullopt;
    }
}

// Called at each poll and once more after the workers have ended, so that a wrong tile is reported
// soon after it is found and a late one is not lost. Each line is flushed at once, which keeps it
// on record if the machine then crashes.
void report_new_mismatches(StressSession& s) {
    for (const TileMismatch& m : s.test.take_new_mismatches()) {
        s.human << mismatch_text(m) << '\n' << std::flush;
        if (s.options.json) s.out << tile_mismatch_json(m).dump() << '\n' << std::flush;
    }
}

StressStatus stress_status(const RateSample& rate, std::int64_t errors, const CpuSensors& sensors) {
    StressStatus status;
    status.elapsed_seconds = rate.elapsed_seconds;
    status.tiles_checked = rate.tiles_checked;
    status.tiles_per_second = rate.tiles_per_second;
    status.relative_rate = rate.relative_rate;
    status.errors = errors;
    status.sensors = sensors;
    return status;
}

// The text and the JSON line are made from one StressStatus, so both show the same sample. The
// sensors are read only here, not at every poll.
void print_status(StressSession& s, Clock::time_point now) {
    const RateSample rate = s.rates.take(now, s.test.tiles_checked());
    const StressStatus status = stress_status(rate, s.test.mismatch_count(), s.read_sensors());
    s.human << format_stress_status(status) << '\n' << std::flush;
    if (s.options.json) s.out << stress_status_json(status).dump() << '\n' << std::flush;
}

// Why the test ends now, if it does.
std::optional<StressEnd> reason_to_end(StressSession& s) {
    // The order decides which end is named when several apply in the same poll: a cancel first,
    // then a failure, and the time last.
    if (cancel_was_requested()) return StressEnd::cancelled;
    if (!s.test.failure().empty()) return StressEnd::failed;
    // Without stop_on_error a wrong tile is reported and counted, and the test goes on.
    if (s.options.stop_on_error && s.test.mismatch_count() > 0) return StressEnd::wrong_tile;
    // Zero or less means no limit. The comparison is >= because several tiles can finish between
    // two polls and carry the count past the limit.
    if (s.options.stop_after_tiles > 0 && s.test.tiles_checked() >= s.options.stop_after_tiles) {
        return StressEnd::tile_limit;
    }
    if (s.test.time_is_up()) return StressEnd::time_up;
    return std::nullopt;
}

// Watches the running test until something ends it: wrong tiles reported as found, a status line
// at each interval.
StressEnd watch_until_the_end(StressSession& s, RunConditionsMeter& conditions) {
    while (true) {
        // Comes before the check for an end, so that a wrong tile already found is shown before
        // the test begins to wind down.
        report_new_mismatches(s);
        const Clock::time_point now = Clock::now();
        if (const std::optional<StressEnd> end = reason_to_end(s)) return *end;
        if (s.rates.due(now)) print_status(s, now);
        // Sampled at every round, about each 50 ms, and not only with the status lines.
        conditions.sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// No tile begins from here; those in progress finish, are checked and count in the rates. A
// Ctrl-C, before or during this wait, is told what the test waits for, and a second one quits. A
// test that would have ended by its time or its tile count is then a cancelled one.
StressEnd finish_tiles_in_progress(StressSession& s, StressEnd end) {
    // Has to come before the waiting loop: while new tiles may begin, the number in progress need
    // not reach zero.
    s.test.stop();
    bool told_cancelling = false;
    while (true) {
        if (cancel_was_requested() && !told_cancelling) {
            // Only the two normal ends change. A test that stopped for a wrong tile or a failure
            // keeps that reason even if Ctrl-C follows.
            if (end == StressEnd::time_up || end == StressEnd::tile_limit) end = StressEnd::cancelled;
            told_cancelling = true;
            // Said once at most, and not at all when no tile is left to wait for.
            if (const std::int32_t waiting = s.test.tiles_in_progress(); waiting > 0) {
                s.human << "Cancelling: waiting for the " << count_text(waiting, "tile")
                        << " in progress; Ctrl-C again quits at once.\n"
                        << std::flush;
            }
        }
        report_new_mismatches(s);
        if (s.test.tiles_in_progress() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    s.test.wait();
    // A tile may finish between the last report in the loop and the test that leaves it; with the
    // workers ended, this report picks up its mismatch.
    report_new_mismatches(s);
    return end;
}

// The status line of the end, unless one was printed within the last second; a test that printed
// none gets one.
void print_last_status(StressSession& s, Clock::time_point ended_at) {
    // With the last line at 60 s, a test that ends at 60.4 s gets no other, and one that ends at
    // 61 s does. A test shorter than a second has no line yet, which the second condition covers.
    const Clock::time_point last = s.rates.last_sample_at();
    if (ended_at - last >= std::chrono::seconds(1) || s.rates.samples_taken() == 0) print_status(s, ended_at);
}

// To be called after the wait for the last tiles, so that the tiles and the time cover the same
// span: 242 tiles in 60.5 s average 4 per second. A zero time gives a rate of 0 instead of a
// division by zero.
StressOutcome stress_outcome(const StressLoop& test, StressEnd end, Clock::time_point ended_at) {
    StressOutcome o;
    o.end = end;
    o.tiles = test.tiles_checked();
    o.errors = test.mismatch_count();
    o.elapsed = seconds_between(test.started_at(), ended_at);
    o.average_rate = o.elapsed > 0.0 ? static_cast<double>(o.tiles) / o.elapsed : 0.0;
    return o;
}

// The summary's "result".
const char* stress_result(const StressOutcome& o) {
    switch (o.verdict()) {
        case StressVerdict::fail:
            return "fail";
        case StressVerdict::cancelled:
            return "cancelled";
        case StressVerdict::error:
            return "error";
        case StressVerdict::nothing_checked:
            return "nothing_checked";
        case StressVerdict::pass:
            return "pass";
    }
    return "error";
}

// The line with time, tiles and errors is printed for every end; the verdict then adds its own
// sentence, except after a cancel. Whether the line says "Cancelled" depends on the end, not on
// the verdict, so a cancelled test can still be followed by FAIL.
void print_stress_verdict(StressSession& s, const StressOutcome& o) {
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.2f tiles/s", o.average_rate);
    s.human << (o.cancelled() ? "Cancelled after " : "Stress test ended after ") << format_duration(o.elapsed) << ": "
            << o.tiles << " tiles checked (" << rate << " on average), " << o.errors << " wrong.\n";
    switch (o.verdict()) {
        case StressVerdict::fail:
            s.human << "FAIL: this machine computed wrong results under load. It is not stable at these settings "
                       "(clock, voltage, cooling); its benchmark scores cannot be trusted.\n";
            break;
        case StressVerdict::error:
            // Goes to err in either mode, with the loop's own failure text.
            s.err << "pyrelite-cli: the stress test stopped: " << s.test.failure() << '\n';
            break;
        case StressVerdict::cancelled:
            break;  // a test cut short proved nothing about the time it was meant to last
        case StressVerdict::nothing_checked:
            s.human << "NOTHING CHECKED: the test ended before its first tile was finished, so it proves nothing. "
                       "Give it more time with --minutes.\n";
            break;
        case StressVerdict::pass:
            s.human << "PASS: every tile matched the reference bit for bit.\n";
            break;
    }
}

// Closes the conditions meter with the elapsed time of the outcome, so it belongs after the test.
// It also serves a test that never started, whose counts and time are all zero.
void print_summary_json(std::ostream& out, std::int32_t workers, const StressOutcome& o,
                        RunConditionsMeter& conditions) {
    const StressSummary summary{
        .version = program_version,
        .result = stress_result(o),
        .elapsed_seconds = o.elapsed,
        .workers = workers,
        .tiles_checked = o.tiles,
        .tiles_per_second = o.average_rate,
        .errors = o.errors,
        .environment = run_environment(read_virtual_machine(), read_emulation(), conditions.finish(o.elapsed))};
    out << stress_summary_json(summary).dump() << '\n';
}

int stress_exit_status(const StressOutcome& o) {
    switch (o.verdict()) {
        case StressVerdict::fail:
            return exit_status::wrong_image;
        case StressVerdict::cancelled:
            return exit_status::interrupted;
        case StressVerdict::error:
            return exit_status::failure;
        case StressVerdict::nothing_checked:
            return exit_status::failure;  // a test that checked nothing is no pass
        case StressVerdict::pass:
            return exit_status::success;
    }
    // Like the fallback of stress_result, this treats a verdict outside the cases as an error, so
    // that it cannot pass for a success.
    return exit_status::failure;
}

}  // namespace

int run_stress_command(const StressOptions& options, std::ostream& out, std::ostream& err) {
    const UsableProcessors processors = usable_processors();
    if (std::string error = stress_options_error(options, processors); !error.empty()) {
        return usage_error(err, "stress", error);
    }
    std::ostream& human = options.json ? err : out;
    const std::int32_t workers = options.threads.value_or(default_workers(processors));
    // Installed before the workers start, so that an early Ctrl-C reaches the polls and the test
    // can still finish its tiles and report.
    install_cancel_handlers();
    print_stress_start(human, workers, options.minutes);
    // More workers than processors are allowed within the limit checked above; they only bring a
    // warning.
    if (workers > processors.count) warn_of_taking_turns(human, err, workers, processors);

    // The test runs from the start of the loop to its stop in finish_tiles_in_progress().
    RunConditionsMeter conditions;
    // Begun before the workers start, so that the meter is also ready for the summary printed when
    // they cannot start.
    conditions.begin();
    std::optional<StressLoop> test = start_stress_loop(stress_config(options, workers, processors.count), err);
    if (!test) {
        // Scripts reading --json get the summary every test ends with: an error, nothing checked.
        if (options.json) print_summary_json(out, workers, StressOutcome{.end = StressEnd::failed}, conditions);
        out << std::flush;
        return exit_status::failure;
    }
    StressSession session{options,
                          out,
                          err,
                          human,
                          *test,
                          TileRateSampler(test->started_at(), options.status_interval),
                          sensor_reader(options),
                          workers};
    // The inner call is the argument, so the watch runs to its end before the stop is asked for.
    // The value that comes back may differ from the watch's when a cancel arrived during the wait.
    const StressEnd end = finish_tiles_in_progress(session, watch_until_the_end(session, conditions));
    // Taken after the last tile was checked; the final status line and the average rate both use
    // this moment.
    const Clock::time_point ended_at = Clock::now();
    print_last_status(session, ended_at);

    const StressOutcome outcome = stress_outcome(*test, end, ended_at);
    print_stress_verdict(session, outcome);
    if (options.json) print_summary_json(out, workers, outcome, conditions);
    out << std::flush;
    human << std::flush;
    return stress_exit_status(outcome);
}

}  // namespace pyrelite
