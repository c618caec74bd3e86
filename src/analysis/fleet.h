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

// Groups of machines with the same processor and thread count, each machine against a baseline, the
// runs whose image was wrong and the machines expected that sent nothing.
struct FleetFindings {
    bool show_groups = false;
    std::vector<MachineGroup> groups;
    std::string baseline_file;  // empty without a baseline
    std::optional<double> fail_below_percent;
    std::vector<BaselineCheck> checks;
    // Runs whose image differs from the reference: the machine or its build computes wrong results,
    // the most serious thing a comparison can find.
    std::vector<FoundRun> wrong_images;
    std::vector<std::string> missing;  // machines expected (--expect) that sent no run
};

// Why a machine deserves a look, the most serious first: the order of "Look at these machines".
enum class LookAtKind { wrong_image, below_baseline, slow_for_group, missing, undetermined };

// The name scripts know a kind by ("wrong_image").
const char* stored_name(LookAtKind kind);

// One machine that deserves a look, and why.
struct LookAt {
    LookAtKind kind = LookAtKind::slow_for_group;
    std::string machine;
    std::optional<RunType> type;  // none for a machine that sent nothing
    std::string version, cpu;
    std::int32_t threads = 0;
    std::optional<double> median;  // of its scores, where it has any
    std::string why;
};

// "slow for its group: 12.0 % below the group's median": why a machine slow for its group deserves a look.
std::string slow_text(const MachineInGroup& machine);

// The runs of `comparison` whose image differs from the reference, in the order found.
std::vector<FoundRun> wrong_images(const Comparison& comparison);

// Why a run with a wrong image deserves a look.
std::string wrong_image_text(const FoundRun& run);

// The machines with a wrong image, below the baseline, slow for their groups, missing or undetermined
// against the baseline, in that order, each (machine, type, version, processor, threads) once with
// every reason.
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
