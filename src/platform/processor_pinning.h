// Holding a thread to chosen logical processors, and which processors are of which core type on a
// hybrid processor: how `scaling` measures one worker on a performance core against one on an
// efficiency core.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pyrelite {

// Lets the calling thread run only on `processors` (the system's numbers, as
// current_logical_processor() tells them; on Windows, where a thread runs in one processor group,
// those of the first one's group). Returns why it could not, or an empty string.
std::string pin_this_thread(std::span<const std::int32_t> processors);

// The logical processors of one kind of core.
struct CoreType {
    std::string name;  // "performance" or "efficiency"
    std::vector<std::int32_t> processors;
};

// The core types where the system tells them and there are two kinds: performance cores first.
// Empty on a processor whose cores are all alike, or where the system does not say.
std::vector<CoreType> processor_core_types();

}  // namespace pyrelite
