// The counters around a run on Linux: stolen time, throttle events and the packages' energy.
#include "sysinfo/run_conditions.h"

namespace pyrelite {

ConditionCounters read_condition_counters() {
    return read_condition_counters("/");
}

}  // namespace pyrelite
