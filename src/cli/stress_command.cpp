#include "cli/stress_command.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/records.h"
#include "bench/standard_image.h"
#include "bench/stress_loop.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "cli/run_command.h"
#include "cli/run_report.h"
#include "cli/info_command.h"
#include "platform/cancel_signals.h"
#include "platform/processor_count.h"
#include "pyrelite_version.h"

namespace pyrelite {

namespace {

constexpr double max_minutes = 525'600.0;  // a year

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

nlohmann::json optional_number(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json status_json(const StressStatus& s) {
    return {{"event", "status"},
            {"elapsed_seconds", s.elapsed_seconds},
            {"tiles_checked", s.tiles_checked},
            {"tiles_per_second", s.tiles_per_second},
            {"relative_rate", optional_number(s.relative_rate)},
            {"errors", s.errors},
            {"average_clock_mhz", optional_number(s.sensors.average_clock_mhz)},
            {"hottest_cpu_celsius", optional_number(s.sensors.hottest_celsius)}};
}

nlohmann::json mismatch_json(const TileMismatch& m) {
    return {{"event", "mismatch"},
            {"elapsed_seconds", m.seconds},
            {"tile", m.tile},
            {"worker", m.worker},
            {"logical_processor", m.processor_at_end >= 0 ? nlohmann::json(m.processor_at_end) : nlohmann::json()},
            {"logical_processor_at_start",
             m.processor_at_start >= 0 ? nlohmann::json(m.processor_at_start) : nlohmann::json()}};
}

std::string processor_text(const TileMismatch& m) {
    if (m.processor_at_end < 0) return "an unknown logical processor";
    if (m.processor_at_start >= 0 && m.processor_at_start != m.processor_at_end) {
        return "logical processor " + std::to_string(m.processor_at_end) + " (it began on " +
               std::to_string(m.processor_at_start) + ")";
    }
    return "logical processor " + std::to_string(m.processor_at_end);
}

enum class StressEnd { time_up, tile_limit, wrong_tile, cancelled, failed };

// The status lines: each reports the tile rate since the one before, against the first full interval's.
class StatusBook {
public:
    StatusBook(Clock::time_point start, std::chrono::milliseconds interval) : start_(start), interval_(interval) {}

    bool due(Clock::time_point now) const { return now - last_time_ >= interval_; }

    StressStatus next(Clock::time_point now, std::int64_t tiles, std::int64_t errors, const CpuSensors& sensors) {
        StressStatus s;
        s.elapsed_seconds = seconds_between(start_, now);
        s.tiles_checked = tiles;
        const double span = seconds_between(last_time_, now);
        s.tiles_per_second = span > 0.0 ? static_cast<double>(tiles - last_tiles_) / span : 0.0;
        const bool full_interval = now - last_time_ >= interval_;
        if (full_interval && last_time_ == start_) first_rate_ = s.tiles_per_second;
        if (first_rate_ > 0.0) s.relative_rate = s.tiles_per_second / first_rate_;
        s.errors = errors;
        s.sensors = sensors;
        last_time_ = now;
        last_tiles_ = tiles;
        return s;
    }

    Clock::time_point last_time() const { return last_time_; }

private:
    Clock::time_point start_;
    std::chrono::milliseconds interval_;
    Clock::time_point last_time_ = start_;
    std::int64_t last_tiles_ = 0;
    double first_rate_ = 0.0;  // tiles per second of the first full interval; 0 until it has passed
};

}  // namespace

std::string mismatch_text(const TileMismatch& m) {
    return "WRONG TILE at " + format_duration(m.seconds) + ": tile " + std::to_string(m.tile) + " (row " +
           std::to_string(m.tile / standard_tile_columns) + ", column " + std::to_string(m.tile % standard_tile_columns) +
           ") differs from the reference; worker " + std::to_string(m.worker) + " rendered it on " +
           processor_text(m);
}

std::string format_stress_status(const StressStatus& s) {
    char text[256];
    std::snprintf(text, sizeof text, "%9s  %lld tiles checked  %.2f tiles/s", format_duration(s.elapsed_seconds).c_str(),
                  static_cast<long long>(s.tiles_checked), s.tiles_per_second);
    std::string line = text;
    if (s.relative_rate) {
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

std::string stress_options_error(const StressOptions& o, std::int32_t logical_processors) {
    if (!(o.minutes > 0.0 && o.minutes <= max_minutes)) {
        char text[128];
        std::snprintf(text, sizeof text, "--minutes must be more than 0 and at most %.0f (a year), not %g", max_minutes,
                      o.minutes);
        return text;
    }
    const std::int32_t max_threads = std::max(max_typed_threads, logical_processors);
    if (o.threads && (*o.threads < 1 || *o.threads > max_threads)) {
        return "--threads must be between 1 and " + std::to_string(max_threads) + ", not " + std::to_string(*o.threads);
    }
    return {};
}

int run_stress_command(const StressOptions& options, std::ostream& out, std::ostream& err) {
    std::ostream& human = options.json ? err : out;
    const std::int32_t logical = logical_processor_count();
    if (std::string error = stress_options_error(options, logical); !error.empty()) {
        err << "pyrelite-cli: " << error << ". See 'pyrelite-cli stress --help'.\n";
        return exit_status::usage;
    }
    const UsableProcessors processors = usable_processors();
    const std::int32_t usable = processors.count;
    const std::int32_t workers = options.threads.value_or(usable);
    const auto read_sensors = options.read_sensors ? options.read_sensors : [] { return read_cpu_sensors(); };
    const auto duration = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(60.0 * options.minutes));

    StressConfig config;
    config.workers = workers;
    config.tile_order = options.tile_order;
    config.corrupt_tile = options.corrupt_tile;
    config.processors = usable;
    config.duration = duration;

    install_cancel_handlers();
    human << "Stress test: " << workers << " worker" << (workers == 1 ? "" : "s") << " rendering standard tiles for "
          << format_duration(60.0 * options.minutes)
          << ", each checked against the reference as it is finished. Ctrl-C stops it.\n"
          << std::flush;
    if (workers > usable) {
        human << std::flush;
        err << "warning: " << workers << " worker threads on the " << usable << " logical processor"
            << (usable == 1 ? "" : "s") << " this process may use"
            << (processors.limited() ? " (" + processors.limit + ")" : std::string()) << ": they take turns, "
            << tiles_text(usable)
            << " at a time, which loads the machine no more than " << usable << " worker" << (usable == 1 ? "" : "s")
            << " would\n"
            << std::flush;
    }

    // The test runs from the construction of `test` to its stop() below.
    RunConditionsMeter conditions;
    conditions.begin();
    std::optional<StressLoop> test;
    try {
        test.emplace(std::move(config));
    } catch (const std::exception& error) {
        err << "pyrelite-cli: the stress test could not start: " << error.what() << '\n';
        return exit_status::failure;
    }
    const Clock::time_point start = test->started_at();
    StatusBook book(start, options.status_interval);

    auto report_new_mismatches = [&] {
        for (const TileMismatch& m : test->take_new_mismatches()) {
            human << mismatch_text(m) << '\n' << std::flush;
            if (options.json) out << mismatch_json(m).dump() << '\n' << std::flush;
        }
    };
    auto print_status = [&](const StressStatus& s) {
        human << format_stress_status(s) << '\n' << std::flush;
        if (options.json) out << status_json(s).dump() << '\n' << std::flush;
    };

    StressEnd end = StressEnd::time_up;
    while (true) {
        report_new_mismatches();
        const Clock::time_point now = Clock::now();
        if (cancel_was_requested()) { end = StressEnd::cancelled; break; }
        if (!test->failure().empty()) { end = StressEnd::failed; break; }
        if (options.stop_on_error && test->mismatch_count() > 0) { end = StressEnd::wrong_tile; break; }
        if (options.stop_after_tiles > 0 && test->tiles_checked() >= options.stop_after_tiles) {
            end = StressEnd::tile_limit;
            break;
        }
        if (test->time_is_up()) break;
        if (book.due(now)) print_status(book.next(now, test->tiles_checked(), test->mismatch_count(), read_sensors()));
        conditions.sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // No tile begins from here; those in progress finish, are checked and count in the rates. A
    // Ctrl-C, before or during this wait, is told what the test waits for, and a second one quits.
    test->stop();
    bool told_cancelling = false;
    while (true) {
        if (cancel_was_requested() && !told_cancelling) {
            if (end == StressEnd::time_up || end == StressEnd::tile_limit) end = StressEnd::cancelled;
            told_cancelling = true;
            if (const std::int32_t waiting = test->tiles_in_progress(); waiting > 0) {
                human << "Cancelling: waiting for the " << tiles_text(waiting)
                      << " in progress; Ctrl-C again quits at once.\n" << std::flush;
            }
        }
        report_new_mismatches();
        if (test->tiles_in_progress() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    test->wait();
    report_new_mismatches();
    const Clock::time_point ended_at = Clock::now();

    const std::int64_t tiles = test->tiles_checked(), errors = test->mismatch_count();
    const double elapsed = seconds_between(start, ended_at);
    const double average_rate = elapsed > 0.0 ? static_cast<double>(tiles) / elapsed : 0.0;
    if (ended_at - book.last_time() >= std::chrono::seconds(1) || book.last_time() == start) {
        print_status(book.next(ended_at, tiles, errors, read_sensors()));
    }

    const bool cancelled = end == StressEnd::cancelled, failed = end == StressEnd::failed;
    const char* result = errors > 0   ? "fail"
                         : cancelled  ? "cancelled"
                         : failed     ? "error"
                         : tiles == 0 ? "nothing_checked"
                                      : "pass";
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.2f tiles/s", average_rate);
    human << (cancelled ? "Cancelled after " : "Stress test ended after ") << format_duration(elapsed) << ": "
          << tiles << " tiles checked (" << rate << " on average), " << errors << " wrong.\n";
    if (errors > 0) {
        human << "FAIL: this machine computed wrong results under load. It is not stable at these settings "
                 "(clock, voltage, cooling); its benchmark scores cannot be trusted.\n";
    } else if (failed) {
        err << "pyrelite-cli: the stress test stopped: " << test->failure() << '\n';
    } else if (cancelled) {
        // No verdict: a test cut short proved nothing about the time it was meant to last.
    } else if (tiles == 0) {
        human << "NOTHING CHECKED: the test ended before its first tile was finished, so it proves nothing. "
                 "Give it more time with --minutes.\n";
    } else {
        human << "PASS: every tile matched the reference bit for bit.\n";
    }
    if (options.json) {
        nlohmann::json summary{{"event", "summary"},
                               {"version", program_version},
                               {"result", result},
                               {"elapsed_seconds", elapsed},
                               {"workers", workers},
                               {"tiles_checked", tiles},
                               {"tiles_per_second", average_rate},
                               {"errors", errors}};
        add_environment_json(summary, read_virtual_machine(), read_emulation(), conditions.finish(elapsed));
        out << summary.dump() << '\n';
    }
    out << std::flush;
    human << std::flush;

    if (errors > 0) return exit_status::wrong_image;
    if (failed) return exit_status::failure;
    if (cancelled) return exit_status::interrupted;
    if (tiles == 0) return exit_status::failure;  // a test that checked nothing is no pass
    return exit_status::success;
}

}  // namespace pyrelite
