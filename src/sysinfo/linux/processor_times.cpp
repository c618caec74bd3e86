// The machine's processor times on Linux: /proc/stat.
#include "sysinfo/processor_times.h"

namespace pyrelite {

std::optional<ProcessorTimes> read_machine_processor_times() {
    return read_processor_times("/");
}

}  // namespace pyrelite
