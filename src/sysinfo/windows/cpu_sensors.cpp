// The processor's sensors on Windows, which tells none without a driver.
#include "sysinfo/cpu_sensors.h"

namespace pyrelite {

CpuSensors read_cpu_sensors() {
    return {};  // no figure is shown rather than one guessed
}

}  // namespace pyrelite
