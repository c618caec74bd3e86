// The probe against copies of the /proc, /sys and /etc files of a few kinds of machine.
#include "sysinfo/system_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/processor_times.h"

namespace pyrelite {
namespace {

std::filesystem::path machine(const std::string& name) {
    return std::filesystem::path(PYRELITE_TEST_DATA_DIR) / "sysinfo" / name;
}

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

// An 8-core desktop with SMT under intel_pstate: the base frequency wins over the turbo clock that
// /proc/cpuinfo happens to show, the instruction cache is passed over for L1, and the brand string
// loses its leading spaces but keeps its trailing ones.
TEST(SystemProbe, DesktopWithSmt) {
    const SystemInfo info = probe_system(
        machine("desktop-smt"), host("   Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz  ", 16, "tower"));
    SystemInfo expected;
    expected.cpu_name = "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz  ";
    expected.physical_cores = 8;
    expected.logical_threads = 16;
    expected.base_clock_ghz = 3600 * 0.001;
    expected.l1_cache = "32 KB";
    expected.l2_cache = "256 KB";
    expected.l3_cache = "16 MB";
    expected.ram_mb = 32792548 >> 10;
    expected.os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)";
    expected.computer_name = "tower";
    expect_same(info, expected);
}

// A virtual machine without cpufreq or cache information, one of its four processors offline.
TEST(SystemProbe, VirtualMachineWithoutCpufreq) {
    const SystemInfo info = probe_system(machine("vm-no-cpufreq"), host(std::nullopt, 3, "vm"));
    SystemInfo expected;
    expected.cpu_name = "AMD EPYC";  // no CPUID brand: the kernel's model name
    expected.physical_cores = 3;
    expected.logical_threads = 3;
    expected.base_clock_ghz = 2096 * 0.001;  // "cpu MHz: 2096.006" in whole MHz
    expected.l1_cache = "N/A";
    expected.l2_cache = "N/A";
    expected.l3_cache = "N/A";
    expected.ram_mb = 24683544 >> 10;
    expected.os_name = "Ubuntu 22.04.4 LTS (Jammy Jellyfish) (kernel 5.15.0-105-generic)";
    expected.computer_name = "vm";
    expect_same(info, expected);
}

// A hybrid processor whose performance and efficiency cores have different caches: the caches shown
// are the last listed, those of the efficiency cores (cpu16). Its os-release lives only in /usr/lib
// and has no VERSION.
TEST(SystemProbe, HybridWithTwoL2Sizes) {
    const SystemInfo info =
        probe_system(machine("hybrid-two-l2"), host("12th Gen Intel(R) Core(TM) i7-12700K", 20, "hybrid"));
    SystemInfo expected;
    expected.cpu_name = "12th Gen Intel(R) Core(TM) i7-12700K";
    expected.physical_cores = 12;
    expected.logical_threads = 20;
    expected.base_clock_ghz = 3600 * 0.001;
    expected.l1_cache = "32 KB";
    expected.l2_cache = "2 MB";
    expected.l3_cache = "25 MB";
    expected.ram_mb = 65598860 >> 10;
    expected.os_name = "Arch Linux (kernel 6.8.9-arch1-1)";
    expected.computer_name = "hybrid";
    expect_same(info, expected);
}

// An ARM server: no brand string and no "model name", so the cores are named from their part
// number; no "cpu MHz" either, and the firmware's nominal clock comes before the maximum.
TEST(SystemProbe, ArmServer) {
    const SystemInfo info = probe_system(machine("arm-server"), host(std::nullopt, 4, "altra"));
    SystemInfo expected;
    expected.cpu_name = "ARM Neoverse-N1";
    expected.physical_cores = 4;
    expected.logical_threads = 4;
    expected.base_clock_ghz = 2800 * 0.001;
    expected.l1_cache = "64 KB";
    expected.l2_cache = "1 MB";
    expected.l3_cache = "32 MB";
    expected.ram_mb = 131596288 >> 10;
    expected.os_name = "Ubuntu 24.04.1 LTS (Noble Numbat) (kernel 6.8.0-45-generic)";
    expected.computer_name = "altra";
    expect_same(info, expected);
}

// A board with two kinds of core in three clusters whose core numbers restart in each cluster: all
// eight cores count, both kinds are named, the caches are those of the big cores listed last, and
// the clock is cpu0's rated maximum, the only figure its kernel gives.
TEST(SystemProbe, ArmBoardWithTwoKindsOfCore) {
    const SystemInfo info = probe_system(machine("arm-board"), host(std::nullopt, 8, "rock5b"));
    SystemInfo expected;
    expected.cpu_name = "ARM Cortex-A55 + Cortex-A76";
    expected.physical_cores = 8;
    expected.logical_threads = 8;
    expected.base_clock_ghz = 1800 * 0.001;
    expected.l1_cache = "64 KB";
    expected.l2_cache = "512 KB";
    expected.l3_cache = "3 MB";
    expected.ram_mb = 16139836 >> 10;
    expected.os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-1025-rockchip)";
    expected.computer_name = "rock5b";
    expect_same(info, expected);
}

// Missing and malformed files: each field falls back on its own, and what can be read still is.
TEST(SystemProbe, MissingAndMalformedFilesFallBack) {
    const SystemInfo info = probe_system(machine("broken"), host(std::nullopt, 4, ""));
    SystemInfo expected;
    expected.cpu_name = "ARM Cortex-A72";  // its cpuinfo, that of a Raspberry Pi 4, is sound
    expected.logical_threads = 4;
    expected.l1_cache = "N/A";     // the data cache's size is garbage, the instruction cache does not count
    expected.l2_cache = "512 KB";
    expected.l3_cache = "N/A";     // its size file is missing
    expected.os_name = "";         // no os-release, although the kernel release is known
    expect_same(info, expected);
    EXPECT_FALSE(read_processor_times(machine("broken")).has_value());
}

TEST(SystemProbe, NonexistentRootGivesDefaults) {
    const SystemInfo info = probe_system(machine("no-such-machine"), host(std::nullopt, 0, ""));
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
