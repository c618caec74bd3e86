// Which logical processor the calling thread runs on, so that a wrong result can be traced to the
// processor that computed it.
#pragma once

#include <cstdint>

namespace pyrelite {

// The system's number of the logical processor running the calling thread at this moment (the
// thread may move on right after); -1 where the system cannot tell.
std::int32_t current_logical_processor();

}  // namespace pyrelite
