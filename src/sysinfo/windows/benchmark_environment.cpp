// What may slow a run, on Windows.
#include "sysinfo/benchmark_environment.h"

#include "platform/processor_count.h"

namespace pyrelite {

BenchmarkEnvironment read_benchmark_environment() {
    // Windows has neither frequency governors nor a load average to show.
    BenchmarkEnvironment environment;
    environment.logical_threads = logical_processor_count();
    return environment;
}

}  // namespace pyrelite
