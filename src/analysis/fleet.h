// What a comparison finds about fleets: the groups of machines that should score alike, each machine
// against a baseline, and the machines that deserve a look, as every writer of a comparison shows them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/machine_groups.h"

namespace pyrelite {

// Groups of machines with the same processor and thread count, each machine against a baseline.
struct FleetFindings {
    bool show_groups = false;
    std::vector<MachineGroup> groups;
    std::string baseline_file;  // empty without a baseline
    std::optional<double> fail_below_percent;
    std::vector<BaselineCheck> checks;
};

// One machine that deserves a look, and why.
struct LookAt {
    std::string machine;
    RunType type = RunType::single;
    std::string version, cpu;
    std::int32_t threads = 0;
    double median = 0.0;
    std::string why;
};

// "slow for its group: 12.0 % below the group's median": why a machine slow for its group deserves a look.
std::string slow_text(const MachineInGroup& machine);

// The slow machines of their groups, and those below the baseline, each once with every reason.
std::vector<LookAt> machines_to_look_at(const FleetFindings& fleet);

// Where a ranked run's machine stands in its group and against the baseline, for its row.
struct MachineStanding {
    const MachineGroup* group = nullptr;
    const MachineInGroup* machine = nullptr;
    const BaselineCheck* check = nullptr;
};

using StandingKey = std::tuple<std::string, RunType, std::string, std::int32_t, std::string>;

// Each machine of the groups shown and of the baseline checks, by version, type, processor, threads
// and name.
std::map<StandingKey, MachineStanding> standings(const FleetFindings& fleet);
StandingKey standing_key(const FoundRun& run);

}  // namespace pyrelite
