// One line of `pyrelite-cli run --json`: what a run tells scripts, and what `compare` and `report` read
// back from the files people gather from many machines. The line's writer and its reader sit side by
// side in run_result.cpp, so that a member written is a member read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bench/records.h"
#include "bench/run_type.h"
#include "sysinfo/emulation.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/system_info.h"
#include "sysinfo/virtual_machine.h"

namespace pyrelite {

// Where a run happened and what disturbed it, as a run's line and the summaries of a series or of a
// stress test record it. Each member is absent where the machine did not tell.
struct RunEnvironment {
    std::optional<std::string> virtual_machine;  // the hypervisor ("KVM"); empty on bare metal
    std::optional<bool> emulated;                // an emulator translated the program
    std::optional<double> steal_share;           // 0 to 1, given by the hypervisor to other guests
    std::optional<double> throttle_events;  // a count (a double only because lines from elsewhere may hold any number)
    std::optional<double> average_mhz;
    std::optional<double> energy_joules;  // the processor packages' energy over the timed interval
    std::optional<double> average_watts;

    bool operator==(const RunEnvironment&) const = default;
};

RunEnvironment run_environment(const VirtualMachine& machine, const Emulation& emulation,
                               const RunConditions& conditions);

// Adds the members of `environment` that are known to `object`.
void write_environment(nlohmann::json& object, const RunEnvironment& environment);
// The members write_environment writes, as `object` has them: a member of another kind is unknown.
RunEnvironment read_environment(const nlohmann::json& object);

struct RunResult {
    std::string version;  // of the program that measured it; empty in lines written before 1.2
    RunType type = RunType::single;
    std::int32_t threads = 0;
    std::int32_t logical_threads = 0;    // the machine's logical processors
    std::int32_t usable_processors = 0;  // those the process was allowed to use
    std::string processor_limit;         // what held it to fewer ("CPU affinity"); empty when nothing did
    double time_seconds = 0.0;
    std::optional<std::int32_t> score;  // none when the run was not scored
    std::string date;                   // local end time, "YYYY-MM-DDTHH:MM:SS"
    std::string sha256;                 // of the image as rendered
    std::optional<bool> verified;       // none where no reference exists (a custom configuration)
    std::vector<std::int32_t> mismatched_tiles;
    bool custom = false;
    bool partial = false;
    std::optional<std::int64_t> tiles_rendered;  // none where a line does not say
    bool kept_awake = false;                     // the system agreed not to suspend during the run
    std::optional<double> suspended_seconds;     // how long the machine slept through the run, when it did
    // Standard tiles rendered on every worker before the clock started (--soak), and the pause before
    // the run (--cooldown): 0 for a plain run; none in lines written before they were recorded.
    std::optional<double> soak_seconds;
    std::optional<double> cooldown_seconds;
    std::optional<BenchmarkConfig> config;       // none where a line records no configuration that could run
    // The machine's facts. A line read back gives only the processor, the system and the machine's
    // name: the rest is for people reading the line, and nothing that reads results relies on it.
    SystemInfo system;
    RunEnvironment environment;

    bool operator==(const RunResult&) const = default;
};

// The line as `run --json` prints it (one JSON object).
nlohmann::json run_result_json(const RunResult& result);

// Reads a line from a results file into `result`. Returns why it is not a run's line ("'threads' is
// missing", "the unknown run type 'x'"), or an empty text. Members that a line of an older version does
// not have keep their defaults; so do the members no reader of results relies on (the processor
// counts, the tiles that differed, the suspension) when they are not of their kind. Whether the
// figures can be believed is for the reader of results to judge.
std::string read_run_result(const nlohmann::json& line, RunResult& result);

}  // namespace pyrelite
