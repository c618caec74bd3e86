#include "platform/processes.h"

#include <cerrno>
#include <climits>
#include <signal.h>

namespace pyrelite {

bool process_is_running(std::uint64_t id) {
    // 0 and negative values would address process groups rather than one process.
    if (id == 0 || id > static_cast<std::uint64_t>(INT_MAX)) return false;
    // Signal 0 only checks: EPERM means the process exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace pyrelite
