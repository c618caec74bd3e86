// How many logical processors the machine has, and how many of them this process may use: the worker
// count of a multi-core run, the figures in its label and in the machine's facts, and the yardstick
// of the load warnings.
#pragma once

#include <cstdint>
#include <string>

namespace pyrelite {

// The logical processors of every processor group. A machine that cannot tell counts as 1, so that
// every caller shows and runs the same number and a multi-core run never asks for zero workers.
std::int32_t logical_processor_count();

// The processors this process may run on. A container, taskset, numactl, a service manager's
// AllowedCPUs, a batch scheduler or a Windows job object can hold a process to fewer processors than
// the machine has; a multi-core run with more workers than that would only make them take turns,
// and its thread count would claim a machine it did not measure.
struct UsableProcessors {
    std::int32_t count = 1;    // at least 1, at most `machine`: the workers of a multi-core run
    std::int32_t machine = 1;  // logical_processor_count()
    // What holds the process to fewer than the machine has: "CPU affinity", "the CPU quota of its
    // control group", "the CPU rate limit of its job object"; empty when count == machine.
    std::string limit;

    bool limited() const { return count < machine; }
};

UsableProcessors usable_processors();

}  // namespace pyrelite
