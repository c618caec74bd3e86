// The counters around a run on Windows: the clock only.
#include "sysinfo/run_conditions.h"

#include "sysinfo/processor_times.h"

namespace pyrelite {

ConditionCounters read_condition_counters() {
    // Windows counts no stolen time for its guests, publishes no throttle counters, and its energy
    // meters (the Energy Meter Interface) are reached only through a device driver's interface.
    ConditionCounters counters;
    counters.no_energy_reason = "Windows offers no processor energy counter without a driver";
    counters.at_seconds = monotonic_seconds();
    return counters;
}

}  // namespace pyrelite
