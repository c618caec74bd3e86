// This machine's facts on Linux: the files of /proc, /sys and /etc, CPUID, the host name, and the
// graphics devices of the Vulkan loader or, failing that, of the kernel.
#include "sysinfo/system_probe.h"

#include <unistd.h>

#include <climits>

#include "platform/processor_count.h"
#include "sysinfo/benchmark_environment.h"
#include "sysinfo/cpu_brand.h"
#include "sysinfo/cpu_sensors.h"
#include "sysinfo/emulation.h"
#include "sysinfo/display_adapters.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/linux/vulkan_devices.h"
#include "sysinfo/pci_ids.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/virtual_machine.h"

namespace pyrelite {
namespace {

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;  // the last byte stays NUL even if the name was cut short
}

}  // namespace

SystemInfo probe_system() {
    return probe_system("/", HostFacts{read_cpuid_brand(), logical_processor_count(), host_name()});
}

void probe_gpu(SystemInfo& info) {
    // Vulkan knows each device's memory; the kernel knows every adapter, with a Vulkan driver or not.
    std::vector<GpuDevice> devices = list_vulkan_devices();
    if (!choose_gpu(devices)) {
        devices = list_display_adapters("/", read_pci_id_database("/").value_or(std::string{}));
    }
    probe_gpu(info, devices);
}

std::optional<ProcessorTimes> read_machine_processor_times() {
    return read_processor_times("/");
}

BenchmarkEnvironment read_benchmark_environment() {
    return read_benchmark_environment("/", logical_processor_count());
}

CpuSensors read_cpu_sensors() {
    return read_cpu_sensors("/");
}

VirtualMachine read_virtual_machine() {
    return identify_virtual_machine(read_cpuid_hypervisor(), read_firmware_names("/"));
}

ConditionCounters read_condition_counters() {
    return read_condition_counters("/");
}

Emulation read_emulation() {
    return check_emulation(program_architecture(), read_kernel_architecture("/"));
}

}  // namespace pyrelite
