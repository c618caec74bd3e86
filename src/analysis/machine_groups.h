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
#include "analysis/set_comparison.h"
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
    std::vector<double> scores;  // of its ranked runs, best first
    RunStatistics statistics;    // of `scores`: the median, and how sure it is
    double against_group = 0.0;  // its median against the group's: -0.12 for 12 % below
    bool slow = false;           // below the group's median by more than the group's noise

    double median() const { return statistics.median; }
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

// What holding a machine against the baseline concluded.
enum class BaselineOutcome {
    informed,      // no limit was given: the figures alone
    not_below,     // 95 % sure that it is not below the baseline by more than the limit
    below,         // significantly below the baseline, and by more than the limit
    undetermined,  // too few runs, too much spread, or no baseline of its kind to tell
};

// The name scripts know an outcome by ("not_below").
const char* stored_name(BaselineOutcome outcome);

// One machine against a baseline: its runs against the baseline's runs of the same version, run type,
// processor and thread count, the baseline as set A and the machine as set B.
struct BaselineCheck {
    std::string machine, version;
    RunType type = RunType::single;
    std::string cpu;
    std::int32_t threads = 0;
    RunStatistics statistics;                 // of the machine's scores
    std::optional<SetComparison> comparison;  // none when the baseline holds no such run
    BaselineOutcome outcome = BaselineOutcome::informed;
    // For a machine below or undetermined: why, as "Look at these machines" says it.
    std::string why;

    double median() const { return statistics.median; }
    std::optional<double> baseline_median() const {
        return comparison ? std::optional<double>(comparison->a.median) : std::nullopt;
    }
    // Its median against the baseline's: -0.12 for 12 % below; 0 without a baseline.
    double against_baseline() const { return comparison ? comparison->change : 0.0; }
    bool below() const { return outcome == BaselineOutcome::below; }
};

// Judges a machine's comparison with the baseline against a limit (a fraction: 0.1 for 10 %), and
// says why unless it is not below.
BaselineOutcome judge_against_baseline(const SetComparison& comparison, double limit, std::string& why);

// Each machine of `groups` against `baseline`'s ranked runs. With `fail_below_percent`, each is
// judged below, not below or undetermined; without, the figures only inform.
// `margin_percent` is the margin within which its comparison calls it the same.
std::vector<BaselineCheck> check_against_baseline(const std::vector<MachineGroup>& groups, const Comparison& baseline,
                                                  std::optional<double> fail_below_percent,
                                                  double margin_percent = default_margin_percent);

}  // namespace pyrelite
