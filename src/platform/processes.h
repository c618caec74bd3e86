// Other processes as the file facilities need them: whether the writer that left a file behind still
// runs.
#pragma once

#include <cstdint>

namespace pyrelite {

// False once the process has ended (and for an id that no process of this system can have). A
// process of another user counts as running.
bool process_is_running(std::uint64_t id);

}  // namespace pyrelite
