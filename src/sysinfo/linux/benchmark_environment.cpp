// What may slow a run on Linux: the frequency governors and the load average, under /sys and /proc.
#include "sysinfo/benchmark_environment.h"

#include "platform/processor_count.h"

namespace pyrelite {

BenchmarkEnvironment read_benchmark_environment() {
    return read_benchmark_environment("/", logical_processor_count());
}

}  // namespace pyrelite
