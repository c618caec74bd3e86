/*
 * Converts the three kinds of line a stress test prints, status, mismatch and summary, to JSON and
 * back. Each reader first collects the required figures as optionals and returns nothing if one is
 * absent, so a caller never gets a half-filled record. Values the machine may not tell, such as
 * sensor readings and processor numbers, travel as null or stay unknown instead of costing the
 * line.
 */
#include "results/stress_records.h"

#include <nlohmann/json.hpp>

#include "results/json_members.h"

namespace pyrelite {

using nlohmann::json;

namespace {

// A negative number stands for an unknown processor in memory and becomes null in the line;
// processor_of turns it back into -1.
json processor_json(std::int32_t processor) {
    return processor >= 0 ? json(processor) : json();
}

std::int32_t processor_of(const json& line, const char* key) {
    const std::optional<std::int64_t> processor = count_member(line, key);
    // The range is tested before the cast, because narrowing would otherwise change the number:
    // 4294967297 would pass for processor 1. Anything that does not fit reads as unknown, and the
    // mismatch itself is kept.
    return processor && *processor <= INT32_MAX ? static_cast<std::int32_t>(*processor) : -1;
}

}  // namespace

json stress_status_json(const StressStatus& s) {
    return {{"event", "status"},
            {"elapsed_seconds", s.elapsed_seconds},
            {"tiles_checked", s.tiles_checked},
            {"tiles_per_second", s.tiles_per_second},
            {"relative_rate", number_or_null(s.relative_rate)},
            {"errors", s.errors},
            {"average_clock_mhz", number_or_null(s.sensors.average_clock_mhz)},
            {"hottest_cpu_celsius", number_or_null(s.sensors.hottest_celsius)}};
}

std::optional<StressStatus> read_stress_status(const json& line) {
    const auto elapsed = seconds_member(line, "elapsed_seconds"), rate = bounded_number(line, "tiles_per_second");
    const auto tiles = count_member(line, "tiles_checked"), errors = count_member(line, "errors");
    if (!elapsed || !rate || !tiles || !errors) return std::nullopt;
    StressStatus s;
    s.elapsed_seconds = *elapsed;
    s.tiles_checked = *tiles;
    s.tiles_per_second = *rate;
    s.errors = *errors;
    // A reading that read_optional_number turns down rejects the whole status line. The
    // temperature gets its own limit, absolute zero in Celsius, since a reading below 0 is
    // possible there but not for a rate or a clock.
    if (!read_optional_number(line, "relative_rate", s.relative_rate, 0.0) ||
        !read_optional_number(line, "average_clock_mhz", s.sensors.average_clock_mhz, 0.0) ||
        !read_optional_number(line, "hottest_cpu_celsius", s.sensors.hottest_celsius, -273.15)) {
        return std::nullopt;
    }
    return s;
}

// The plain "logical_processor" is the one the worker was on at the end of the tile; only the one
// at the start says so in its name.
json tile_mismatch_json(const TileMismatch& m) {
    return {{"event", "mismatch"},
            {"elapsed_seconds", m.seconds},
            {"tile", m.tile},
            {"worker", m.worker},
            {"logical_processor", processor_json(m.processor_at_end)},
            {"logical_processor_at_start", processor_json(m.processor_at_start)}};
}

std::optional<TileMismatch> read_tile_mismatch(const json& line) {
    const auto elapsed = seconds_member(line, "elapsed_seconds");
    const auto tile = count_member(line, "tile"), worker = count_member(line, "worker");
    // Tile and worker identify the mismatch, so a number too large for 32 bits refuses the line
    // here, whereas processor_of merely forgets such a processor.
    if (!elapsed || !tile || !worker || *tile > INT32_MAX || *worker > INT32_MAX) return std::nullopt;
    return TileMismatch{.tile = static_cast<std::int32_t>(*tile),
                        .worker = static_cast<std::int32_t>(*worker),
                        .processor_at_start = processor_of(line, "logical_processor_at_start"),
                        .processor_at_end = processor_of(line, "logical_processor"),
                        .seconds = *elapsed};
}

json stress_summary_json(const StressSummary& s) {
    json summary{{"event", "summary"},
                 {"version", s.version},
                 {"result", s.result},
                 {"elapsed_seconds", s.elapsed_seconds},
                 {"workers", s.workers},
                 {"tiles_checked", s.tiles_checked},
                 {"tiles_per_second", s.tiles_per_second},
                 {"errors", s.errors}};
    // The environment's members join the summary's own at the top level, not in a nested object,
    // which is why the reader hands the whole line to read_environment. Their names must therefore
    // not collide with those above.
    write_environment(summary, s.environment);
    return summary;
}

std::optional<StressSummary> read_stress_summary(const json& line) {
    const auto workers = count_member(line, "workers"), tiles = count_member(line, "tiles_checked");
    const auto errors = count_member(line, "errors");
    const auto elapsed = seconds_member(line, "elapsed_seconds");
    if (!workers || !tiles || !errors || !elapsed) return std::nullopt;
    // Unlike in a status line, a missing tile rate does not refuse the summary: it becomes 0.0.
    // The result's word is not checked against a list.
    return StressSummary{.version = text_member(line, "version"),
                         .result = text_member(line, "result"),
                         .elapsed_seconds = *elapsed,
                         .workers = *workers,
                         .tiles_checked = *tiles,
                         .tiles_per_second = bounded_number(line, "tiles_per_second").value_or(0.0),
                         .errors = *errors,
                         .environment = read_environment(line)};
}

}  // namespace pyrelite
