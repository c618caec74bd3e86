// Fleets: machines with the same processor and thread count should score alike. Each machine's runs
// are summed up by their median, each group of such machines by the median of those medians, and a
// machine clearly below its group, or below a baseline measured earlier, is singled out by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/run_statistics.h"
#include "results/result_files.h"

namespace pyrelite {

// Where a group of machines stands and how far its machines spread around it.
struct GroupSpread {
    double median = 0.0;  // of the machines' medians
    double mad = 0.0;     // the median absolute deviation of the machines' medians from `median`
    // How far below `median` a machine may be and still be within the group's own spread: the larger
    // of 5 % of the median and three median absolute deviations.
    double noise = 0.0;
};

GroupSpread group_spread(const std::vector<double>& machine_medians);

// Whether a machine whose median is `machine_median` is below its group's by more than the noise.
bool slow_for_group(double machine_median, const GroupSpread& spread);

// The name a machine goes by: the computer name its runs recorded or, for runs that record none (a
// history file's), the file they came from, which holds one machine's runs.
std::string machine_of(const FoundRun& run);

struct MachineInGroup {
    std::string machine;
    std::int32_t runs = 0;
    double median = 0.0;         // of its scores
    double against_group = 0.0;  // its median against the group's: -0.12 for 12 % below
    bool slow = false;           // below the group's median by more than the group's noise
};

// The machines whose ranked runs share a version, a run type, a processor model and a thread count.
struct MachineGroup {
    std::string version;
    RunType type = RunType::single;
    std::string cpu;
    std::int32_t threads = 0;
    GroupSpread spread;
    std::vector<MachineInGroup> machines;  // lowest median first
};

// The groups of the ranked runs of `comparison`, in the order of its rankings (newest version first,
// single-core before multi-core), groups of the same ranking by processor name, then thread count.
std::vector<MachineGroup> machine_groups(const Comparison& comparison);

// Whether any group holds more than one machine: then `compare` shows the groups without being asked.
bool machines_share_hardware(const std::vector<MachineGroup>& groups);

// One machine against a baseline: the median of the baseline's runs of the same version, run type,
// processor and thread count.
struct BaselineCheck {
    std::string machine, version;
    RunType type = RunType::single;
    std::string cpu;
    std::int32_t threads = 0;
    double median = 0.0;
    std::optional<double> baseline_median;  // none when the baseline holds no such run
    double against_baseline = 0.0;          // -0.12 for 12 % below
    bool below = false;                     // below by more than the limit
};

// Each machine of `groups` against `baseline`'s ranked runs; below when its median is lower than the
// baseline's by more than `fail_below_percent` percent.
std::vector<BaselineCheck> check_against_baseline(const std::vector<MachineGroup>& groups, const Comparison& baseline,
                                                  double fail_below_percent);

}  // namespace pyrelite
