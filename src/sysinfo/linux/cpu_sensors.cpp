// The processor's temperature and clock on Linux: the kernel's hwmon and cpufreq files.
#include "sysinfo/cpu_sensors.h"

namespace pyrelite {

CpuSensors read_cpu_sensors() {
    return read_cpu_sensors("/");
}

}  // namespace pyrelite
