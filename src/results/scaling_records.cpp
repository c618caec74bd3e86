/*
 * Turns the points and the summary of a scaling sweep into JSON objects and reads them back. The
 * member names are the contract between each writer and its reader, so a name changed on one side
 * must change on the other. The readers refuse a line by returning nothing when a figure they
 * depend on cannot be had, and put a default in place of the less vital ones.
 */
#include "results/scaling_records.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "results/json_members.h"

namespace pyrelite {

using nlohmann::json;

namespace {

// Shared by the summary's writer and reader: one appends it to the core type, the other recognises
// and strips it.
constexpr std::string_view core_rate_suffix = "_core_tiles_per_second";

}  // namespace

// An empty core type, meaning a worker not held to one, goes out as null rather than as an empty
// string.
json scaling_point_json(const ScalingPointRecord& p) {
    return {{"event", "point"},
            {"workers", p.workers},
            {"core_type", p.core_type.empty() ? json() : json(p.core_type)},
            {"tiles_checked", p.tiles_checked},
            {"weighted_tiles", p.weighted_tiles},
            {"weighted_tiles_per_second", p.weighted_tiles_per_second},
            {"speed_up", p.speed_up},
            {"efficiency", p.efficiency},
            {"seconds", p.seconds},
            {"setup_seconds", p.setup_seconds}};
}

std::optional<ScalingPointRecord> read_scaling_point(const json& line) {
    const auto workers = count_member(line, "workers"), tiles = count_member(line, "tiles_checked");
    const auto rate = bounded_number(line, "weighted_tiles_per_second"), speed_up = bounded_number(line, "speed_up");
    const auto efficiency = bounded_number(line, "efficiency"), seconds = seconds_member(line, "seconds");
    // Zero workers are refused along with missing figures. The weighted tile count and the set-up
    // time are not tested here: without them the point still stands, with 0.0 in their place.
    if (!workers || *workers < 1 || !tiles || !rate || !speed_up || !efficiency || !seconds) return std::nullopt;
    return ScalingPointRecord{.workers = *workers,
                              .core_type = text_member(line, "core_type"),
                              .tiles_checked = *tiles,
                              .weighted_tiles = bounded_number(line, "weighted_tiles").value_or(0.0),
                              .weighted_tiles_per_second = *rate,
                              .speed_up = *speed_up,
                              .efficiency = *efficiency,
                              .seconds = *seconds,
                              .setup_seconds = seconds_member(line, "setup_seconds").value_or(0.0)};
}

json scaling_summary_json(const ScalingSummary& s) {
    json summary = {{"event", "summary"},
                    {"version", s.version},
                    {"usable_processors", s.usable_processors},
                    {"logical_processors", s.logical_processors},
                    {"physical_cores", s.physical_cores},
                    {"result", s.result}};
    // Left out altogether when it was not measured, where a point's absent core type is written as
    // null.
    if (s.smt_uplift) summary["smt_uplift"] = *s.smt_uplift;
    // Each core type becomes a member name of its own, so two entries of the same type would leave
    // only the later rate.
    for (const CoreTypeRate& rate : s.core_type_rates) {
        summary[rate.core_type + std::string(core_rate_suffix)] = rate.tiles_per_second;
    }
    return summary;
}

std::optional<ScalingSummary> read_scaling_summary(const json& line) {
    const auto usable = count_member(line, "usable_processors");
    // The only figure a summary cannot do without; the other processor counts fall back to 0.
    if (!usable) return std::nullopt;
    ScalingSummary s{.version = text_member(line, "version"),
                     .usable_processors = *usable,
                     .logical_processors = count_member(line, "logical_processors").value_or(0),
                     .physical_cores = count_member(line, "physical_cores").value_or(0),
                     .result = text_member(line, "result"),
                     .smt_uplift = bounded_number(line, "smt_uplift", -1.0),
                     .core_type_rates = {}};
    // The core types are not known beforehand, so every member's name is tried. The library keeps
    // an object's members sorted by name, so the rates come back in that order, not in the order
    // they were written.
    for (const auto& [key, value] : line.items()) {
        const std::string_view name = key;
        // The length test also drops a name that is the bare suffix, which would give an empty
        // core type.
        if (name.size() <= core_rate_suffix.size() || !name.ends_with(core_rate_suffix)) continue;
        if (const auto rate = bounded_number(line, key.c_str())) {
            // "P_core_tiles_per_second" has 23 characters and the suffix 22, so the first one,
            // "P", is the core type.
            s.core_type_rates.push_back({std::string(name.substr(0, name.size() - core_rate_suffix.size())), *rate});
        }
    }
    return s;
}

}  // namespace pyrelite
