/*
 * Fills a SystemInfo from two inputs, the files under `root` and the values already gathered in
 * `host`. The file readers all take the same `root` and none uses another's result, so one
 * unreadable source does not disturb the other fields.
 */
#include "sysinfo/system_probe.h"

#include "sysinfo/cache_info.h"
#include "sysinfo/cpu_brand.h"
#include "sysinfo/cpu_clock.h"
#include "sysinfo/cpu_topology.h"
#include "sysinfo/cpuinfo_name.h"
#include "sysinfo/memory_size.h"
#include "sysinfo/os_name.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// Where the processor has no brand-string leaves, the kernel's name for it, or its board's.
std::string kernel_cpu_name(const std::filesystem::path& root) {
    // Either file may be absent; an empty text then takes its place, and cpu_name_from_kernel
    // chooses between the two.
    const auto cpuinfo = read_text_file(root / "proc/cpuinfo");
    const auto board = read_text_file(root / "sys/firmware/devicetree/base/model");
    return cpu_name_from_kernel(cpuinfo.value_or(std::string{}), board.value_or(std::string{}));
}

}  // namespace

SystemInfo probe_system(const std::filesystem::path& root, const HostFacts& host) {
    SystemInfo info;
    // The kernel's files are read only when `host` carries no brand at all; a brand that is
    // present but empty is not replaced by the kernel's name.
    info.cpu_name = host.cpuid_brand ? without_leading_spaces(*host.cpuid_brand) : kernel_cpu_name(root);
    info.physical_cores = count_physical_cores(root);
    info.logical_threads = host.hardware_concurrency;
    info.base_clock_ghz = read_base_clock_ghz(root);
    const CacheTexts caches = select_cache_texts(read_listed_caches(root));
    info.l1_cache = caches.l1;
    info.l2_cache = caches.l2;
    info.l3_cache = caches.l3;
    info.ram_mb = read_ram_mb(root);
    info.os_name = read_os_name(root);
    info.computer_name = host.host_name;
    return info;
}

}  // namespace pyrelite
