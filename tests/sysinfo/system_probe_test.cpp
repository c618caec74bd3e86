// The probe against copies of the /proc, /sys and /etc files of a few kinds of machine.
#include "sysinfo/system_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"
#include "sysinfo/processor_times.h"

namespace pyrelite {
namespace {

HostFacts host(std::optional<std::string> brand, std::int32_t threads, std::string name) {
    return HostFacts{std::move(brand), threads, std::move(name)};
}

void expect_same(const SystemInfo& actual, const SystemInfo& expected) {
    EXPECT_EQ(actual.cpu_name, expected.cpu_name);
    EXPECT_EQ(actual.physical_cores, expected.physical_cores);
    EXPECT_EQ(actual.logical_threads, expected.logical_threads);
    EXPECT_EQ(actual.base_clock_ghz, expected.base_clock_ghz);
    EXPECT_EQ(actual.l1_cache, expected.l1_cache);
    EXPECT_EQ(actual.l2_cache, expected.l2_cache);
    EXPECT_EQ(actual.l3_cache, expected.l3_cache);
    EXPECT_EQ(actual.gpu_name, expected.gpu_name);
    EXPECT_EQ(actual.vram_mb, expected.vram_mb);
    EXPECT_EQ(actual.ram_mb, expected.ram_mb);
    EXPECT_EQ(actual.os_name, expected.os_name);
    EXPECT_EQ(actual.computer_name, expected.computer_name);
}

struct MachineCase {
    const char* folder;  // under tests/data/sysinfo
    HostFacts host;
    SystemInfo expected;
};

// Copies of real machines' files, each with what makes it a case of its own:
//   desktop-smt     an 8-core desktop with SMT under intel_pstate: the base frequency wins over the
//                   turbo clock that /proc/cpuinfo happens to show, the instruction cache is passed
//                   over for L1, and the brand string loses its leading spaces but keeps its
//                   trailing ones;
//   vm-no-cpufreq   a virtual machine without cpufreq or cache information, one of its four
//                   processors offline, no CPUID brand: the kernel's model name;
//   hybrid-two-l2   a hybrid processor whose performance and efficiency cores have different caches:
//                   the caches shown are the last listed, those of the efficiency cores (cpu16); its
//                   os-release lives only in /usr/lib and has no VERSION;
//   arm-server      no brand string and no "model name", so the cores are named from their part
//                   number; no "cpu MHz" either, and the firmware's nominal clock comes before the
//                   maximum;
//   arm-board       two kinds of core in three clusters whose core numbers restart in each cluster:
//                   all eight cores count, both kinds are named, the caches are those of the big
//                   cores listed last, and the clock is cpu0's rated maximum, the only figure its
//                   kernel gives.
TEST(SystemProbe, MachinesOfEveryKind) {
    const MachineCase cases[] = {
        {"desktop-smt",
         {"   Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz  ", 16, "tower"},
         {.cpu_name = "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz  ", .physical_cores = 8, .logical_threads = 16,
          .base_clock_ghz = 3600 * 0.001, .l1_cache = "32 KB", .l2_cache = "256 KB", .l3_cache = "16 MB",
          .gpu_name = "", .ram_mb = 32792548 >> 10, .os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)",
          .computer_name = "tower"}},
        {"vm-no-cpufreq",
         {std::nullopt, 3, "vm"},
         {.cpu_name = "AMD EPYC", .physical_cores = 3, .logical_threads = 3,
          .base_clock_ghz = 2096 * 0.001,  // "cpu MHz: 2096.006" in whole MHz
          .l1_cache = "N/A", .l2_cache = "N/A", .l3_cache = "N/A", .gpu_name = "", .ram_mb = 24683544 >> 10,
          .os_name = "Ubuntu 22.04.4 LTS (Jammy Jellyfish) (kernel 5.15.0-105-generic)", .computer_name = "vm"}},
        {"hybrid-two-l2",
         {"12th Gen Intel(R) Core(TM) i7-12700K", 20, "hybrid"},
         {.cpu_name = "12th Gen Intel(R) Core(TM) i7-12700K", .physical_cores = 12, .logical_threads = 20,
          .base_clock_ghz = 3600 * 0.001, .l1_cache = "32 KB", .l2_cache = "2 MB", .l3_cache = "25 MB", .gpu_name = "",
          .ram_mb = 65598860 >> 10, .os_name = "Arch Linux (kernel 6.8.9-arch1-1)", .computer_name = "hybrid"}},
        {"arm-server",
         {std::nullopt, 4, "altra"},
         {.cpu_name = "ARM Neoverse-N1", .physical_cores = 4, .logical_threads = 4, .base_clock_ghz = 2800 * 0.001,
          .l1_cache = "64 KB", .l2_cache = "1 MB", .l3_cache = "32 MB", .gpu_name = "", .ram_mb = 131596288 >> 10,
          .os_name = "Ubuntu 24.04.1 LTS (Noble Numbat) (kernel 6.8.0-45-generic)", .computer_name = "altra"}},
        {"arm-board",
         {std::nullopt, 8, "rock5b"},
         {.cpu_name = "ARM Cortex-A55 + Cortex-A76", .physical_cores = 8, .logical_threads = 8,
          .base_clock_ghz = 1800 * 0.001, .l1_cache = "64 KB", .l2_cache = "512 KB", .l3_cache = "3 MB", .gpu_name = "",
          .ram_mb = 16139836 >> 10, .os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-1025-rockchip)",
          .computer_name = "rock5b"}},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.folder);
        expect_same(probe_system(testing::sample_machine(c.folder), c.host), c.expected);
    }
}

// Missing and malformed files: each field falls back on its own, and what can be read still is.
TEST(SystemProbe, MissingAndMalformedFilesFallBack) {
    const SystemInfo info = probe_system(testing::sample_machine("broken"), host(std::nullopt, 4, ""));
    SystemInfo expected;
    expected.cpu_name = "ARM Cortex-A72";  // its cpuinfo, that of a Raspberry Pi 4, is sound
    expected.logical_threads = 4;
    expected.l1_cache = "N/A";     // the data cache's size is garbage, the instruction cache does not count
    expected.l2_cache = "512 KB";
    expected.l3_cache = "N/A";     // its size file is missing
    expected.os_name = "";         // no os-release, although the kernel release is known
    expect_same(info, expected);
    EXPECT_FALSE(read_processor_times(testing::sample_machine("broken")).has_value());
}

TEST(SystemProbe, NonexistentRootGivesDefaults) {
    const SystemInfo info = probe_system(testing::sample_machine("no-such-machine"), host(std::nullopt, 0, ""));
    SystemInfo expected;
    expected.l1_cache = expected.l2_cache = expected.l3_cache = "N/A";
    expect_same(info, expected);
}

TEST(SystemProbe, ThisMachineGivesItsBasicFacts) {
    const SystemInfo info = probe_system();
    EXPECT_GT(info.logical_threads, 0);
    EXPECT_GT(info.ram_mb, 0u);
    EXPECT_FALSE(info.computer_name.empty());
    EXPECT_TRUE(info.gpu_name.empty());  // probe_system leaves the adapter to probe_gpu
    EXPECT_EQ(info.vram_mb, 0u);
}

}  // namespace
}  // namespace pyrelite
