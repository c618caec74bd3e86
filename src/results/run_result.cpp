/*
 * Turns a run result into a JSON object and back, and gathers what was learned about the machine
 * into the environment that travels with it. Writing goes through run_result_json, which hands the
 * environment part to write_environment. Reading goes through read_run_result, which checks the
 * kinds of the deciding members before it changes the result, then copies member by member and
 * leaves the environment to read_environment. No state is kept between calls, so the two
 * directions agree only through the member names and the meaning given to null and absent members.
 */
#include "results/run_result.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "results/json_members.h"
#include "results/system_info_json.h"

namespace pyrelite {

namespace {

using nlohmann::json;

// A count as JSON shows a count: 3, not 3.0. A number that is none (read from elsewhere) stays as it came.
json count_json(double count) {
    // The upper bound is strict because 2^64 itself does not fit a std::uint64_t, and casting it
    // would be undefined. 3.0 passes and becomes 3, while 2.5, -1.0 and NaN fail a test and stay
    // floating point.
    if (count >= 0.0 && count < 0x1p64 && std::floor(count) == count) return json(static_cast<std::uint64_t>(count));
    return json(count);
}

// config_of needs these same six keys, so a key renamed only here would make runs read back
// without their configuration.
json config_json(const BenchmarkConfig& c) {
    return json{{"samples", c.samples}, {"max_depth", c.max_depth}, {"tile_size", c.tile_size},
                {"threads", c.threads}, {"width", c.width},         {"height", c.height}};
}

// A member that must have the given kind when present; returns the reason when it has not.
std::string kind_problem(const json& object, const char* key, bool (json::*is_kind)() const noexcept, const char* kind,
                         bool required, bool null_allowed = false) {
    const auto member = object.find(key);
    if (member == object.end()) return required ? std::string("'") + key + "' is missing" : std::string();
    // A null counts as present: it passes only with null_allowed, so a null "score" is accepted
    // while a null "date" gives "'date' is not a text".
    if (((*member).*is_kind)() || (null_allowed && member->is_null())) return {};
    return std::string("'") + key + "' is not " + kind;
}

// A number as a 32-bit count, saturated at the ends of the range (the reader's checks then reject it).
std::int32_t int32_of(const json& number) {
    const double value = number.get<double>();
    // The comparison is negated so that NaN, which fails every ordering, is caught here and
    // becomes the minimum instead of reaching the cast. Below, 3e9 becomes 2147483647 in the same
    // manner.
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    // The value now lies strictly inside the range, so the cast is defined; it drops the fraction,
    // 2.9 giving 2.
    return static_cast<std::int32_t>(value);
}

// An absent member and one that is no number both give 0, so a caller cannot tell them from a
// recorded 0.
std::int32_t int32_member(const json& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_number() ? int32_of(*member) : 0;
}

// The configuration a line records, or none when it records none that could be run.
std::optional<BenchmarkConfig> config_of(const json& object) {
    const auto member = object.find("config");
    if (member == object.end() || !member->is_object()) return std::nullopt;
    const char* const keys[] = {"samples", "max_depth", "tile_size", "threads", "width", "height"};
    // All six must be numbers before any is used: the lookups below use operator[] on a const
    // object, which requires the key to exist.
    for (const char* key : keys) {
        const auto field = member->find(key);
        if (field == member->end() || !field->is_number()) return std::nullopt;
    }
    // The values are positional, in the order of the keys above. Each is saturated first, so a
    // width of 1e12 reaches config_error as 2147483647.
    const BenchmarkConfig config{int32_of((*member)["samples"]),   int32_of((*member)["max_depth"]),
                                 int32_of((*member)["tile_size"]), int32_of((*member)["threads"]),
                                 int32_of((*member)["width"]),     int32_of((*member)["height"])};
    if (!config_error(config).empty()) return std::nullopt;
    return config;
}

// The members that say what a run's figures mean: a line without them, or with one of another kind,
// is no run's line.
std::string line_problem(const json& line) {
    // Every check runs, and the first failure in this order is the one reported. A value that is
    // not an object has no members to find, so it is reported as "'type' is missing".
    const std::string problems[] = {
        kind_problem(line, "type", &json::is_string, "a text", true),
        kind_problem(line, "time_seconds", &json::is_number, "a number", true),
        kind_problem(line, "threads", &json::is_number, "a number", true),
        kind_problem(line, "score", &json::is_number, "a number", false, true),
        kind_problem(line, "date", &json::is_string, "a text", false),
        kind_problem(line, "version", &json::is_string, "a text", false),
        kind_problem(line, "verified", &json::is_boolean, "true or false", false, true),
        kind_problem(line, "custom", &json::is_boolean, "true or false", false),
        kind_problem(line, "partial", &json::is_boolean, "true or false", false),
        kind_problem(line, "system", &json::is_object, "an object", false),
        kind_problem(line, "virtual_machine", &json::is_string, "a text", false, true),
        kind_problem(line, "emulated", &json::is_boolean, "true or false", false),
        kind_problem(line, "steal_share", &json::is_number, "a number", false),
        kind_problem(line, "throttle_events", &json::is_number, "a number", false),
        kind_problem(line, "energy_joules", &json::is_number, "a number", false),
        kind_problem(line, "average_watts", &json::is_number, "a number", false),
    };
    for (const std::string& problem : problems) {
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace

RunEnvironment run_environment(const VirtualMachine& machine, const Emulation& emulation,
                               const RunConditions& conditions) {
    RunEnvironment e;
    // Three states are kept apart: unset when nothing is known, an empty text for a machine known
    // not to be virtual, and the vendor for a virtual one.
    if (machine.known) e.virtual_machine = machine.is_virtual() ? machine.vendor : std::string();
    if (emulation.known) e.emulated = emulation.emulated;
    e.steal_share = conditions.steal_share;
    if (conditions.throttle_events) e.throttle_events = static_cast<double>(*conditions.throttle_events);
    e.average_mhz = conditions.average_mhz;
    e.energy_joules = conditions.energy_joules;
    e.average_watts = conditions.average_watts;
    return e;
}

RunEnvironment read_environment(const json& line) {
    RunEnvironment e;
    if (const auto member = line.find("virtual_machine"); member != line.end()) {
        // Null, as write_environment writes it for bare metal, comes back as the empty text; an
        // absent member leaves the field unset.
        e.virtual_machine = member->is_string() ? member->get<std::string>() : std::string();
    }
    if (const auto member = line.find("emulated"); member != line.end() && member->is_boolean()) {
        e.emulated = member->get<bool>();
    }
    e.steal_share = number_member(line, "steal_share");
    e.throttle_events = number_member(line, "throttle_events");
    e.average_mhz = number_member(line, "average_mhz");
    e.energy_joules = number_member(line, "energy_joules");
    e.average_watts = number_member(line, "average_watts");
    return e;
}

void write_environment(json& object, const RunEnvironment& e) {
    // virtual_machine is null on bare metal, absent where nothing told.
    if (e.virtual_machine)
        object["virtual_machine"] = e.virtual_machine->empty() ? json() : json(utf8_text(*e.virtual_machine));
    if (e.emulated) object["emulated"] = *e.emulated;
    if (e.steal_share) object["steal_share"] = *e.steal_share;
    // The count is held as a double, so it goes through count_json to be written as 3 and not 3.0.
    if (e.throttle_events) object["throttle_events"] = count_json(*e.throttle_events);
    if (e.average_mhz) object["average_mhz"] = *e.average_mhz;
    if (e.energy_joules) object["energy_joules"] = *e.energy_joules;
    if (e.average_watts) object["average_watts"] = *e.average_watts;
}

json run_result_json(const RunResult& r) {
    // Missing values take two forms here: the processor limit, score and verdict are always
    // written, as null when there is none, while the other optional members are left out entirely.
    json j;
    j["version"] = r.version;
    j["type"] = stored_name(r.type);
    j["threads"] = r.threads;
    j["logical_threads"] = r.logical_threads;
    j["usable_processors"] = r.usable_processors;
    j["processor_limit"] = r.processor_limit.empty() ? json() : json(r.processor_limit);
    j["time_seconds"] = r.time_seconds;
    j["score"] = r.score ? json(*r.score) : json();
    j["date"] = r.date;
    j["sha256"] = r.sha256;
    j["verified"] = r.verified ? json(*r.verified) : json();
    if (!r.mismatched_tiles.empty()) j["mismatched_tiles"] = r.mismatched_tiles;
    j["custom"] = r.custom;
    j["partial"] = r.partial;
    if (r.tiles_rendered) j["tiles_rendered"] = *r.tiles_rendered;
    j["kept_awake"] = r.kept_awake;
    if (r.suspended_seconds) j["suspended_seconds"] = *r.suspended_seconds;
    if (r.soak_seconds) j["soak_seconds"] = *r.soak_seconds;
    if (r.cooldown_seconds) j["cooldown_seconds"] = *r.cooldown_seconds;
    if (r.config) j["config"] = config_json(*r.config);
    j["system"] = system_info_json(r.system);
    write_environment(j, r.environment);
    return j;
}

// Returns an empty text on success, otherwise the reason the line was refused, in which case `r`
// is unchanged. Pass a fresh result: score, verified and some other members are assigned only when
// the line has them, and mismatched tiles are appended, so old values would survive.
std::string read_run_result(const json& line, RunResult& r) {
    // This has to come first. The unguarded line["type"], line["threads"] and line["time_seconds"]
    // below rely on those members being present and of the right kind.
    if (std::string problem = line_problem(line); !problem.empty()) return problem;
    const std::string type_name = line["type"].get<std::string>();
    const std::optional<RunType> type = parse_run_type(type_name);
    if (!type) return "the unknown run type '" + type_name + "'";
    r.type = *type;
    r.version = text_member(line, "version");
    r.threads = int32_of(line["threads"]);
    r.logical_threads = int32_member(line, "logical_threads");
    r.usable_processors = int32_member(line, "usable_processors");
    r.processor_limit = text_member(line, "processor_limit");
    r.time_seconds = line["time_seconds"].get<double>();
    if (const auto score = line.find("score"); score != line.end() && score->is_number()) r.score = int32_of(*score);
    r.date = text_member(line, "date");
    r.sha256 = text_member(line, "sha256");
    if (const auto verified = line.find("verified"); verified != line.end() && verified->is_boolean()) {
        r.verified = verified->get<bool>();
    }
    if (const auto tiles = line.find("mismatched_tiles"); tiles != line.end() && tiles->is_array()) {
        for (const json& tile : *tiles) {
            // Elements that are not integers are skipped without refusing the line: [3, 4.5, "x"]
            // yields only tile 3.
            if (tile.is_number_integer()) r.mismatched_tiles.push_back(int32_of(tile));
        }
    }
    // value() throws when the member exists with a kind that does not convert; line_problem has
    // already refused anything but a boolean here.
    r.custom = line.value("custom", false);
    r.partial = line.value("partial", false);
    if (const auto tiles = line.find("tiles_rendered"); tiles != line.end() && tiles->is_number_integer()) {
        r.tiles_rendered = tiles->get<std::int64_t>();
    }
    if (const auto kept = line.find("kept_awake"); kept != line.end() && kept->is_boolean())
        r.kept_awake = kept->get<bool>();
    r.suspended_seconds = number_member(line, "suspended_seconds");
    r.soak_seconds = seconds_member(line, "soak_seconds");
    r.cooldown_seconds = seconds_member(line, "cooldown_seconds");
    // A configuration that is incomplete or fails config_error does not refuse the run; it is read
    // as having none.
    r.config = config_of(line);
    // Only these three names are read back, although the writer stores whatever system_info_json
    // gives. line_problem has made sure that the member is an object.
    if (const auto system = line.find("system"); system != line.end()) {
        r.system.cpu_name = text_member(*system, "cpu_name");
        r.system.os_name = text_member(*system, "os_name");
        r.system.computer_name = text_member(*system, "computer_name");
    }
    r.environment = read_environment(line);
    return {};
}

}  // namespace pyrelite
