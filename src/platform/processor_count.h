// How many logical processors the machine has: the worker count of a multi-core run, the figure in
// its label and in the machine's facts, and the yardstick of the load warnings.
#pragma once

#include <cstdint>

namespace pyrelite {

// The logical processors of every processor group. A machine that cannot tell counts as 1, so that
// every caller shows and runs the same number and a multi-core run never asks for zero workers.
std::int32_t logical_processor_count();

}  // namespace pyrelite
