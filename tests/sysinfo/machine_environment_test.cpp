// Where a run happens (a virtual machine, an emulator) and what disturbed it (stolen time, throttling,
// energy), read from small Linux trees written by each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"
#include "sysinfo/emulation.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/virtual_machine.h"

namespace pyrelite {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// A tree of `files` (path under the root, content) in a fresh scratch directory.
class Tree {
public:
    explicit Tree(const Files& files) {
        for (const auto& [path, content] : files) add(path, content);
    }
    // The parent folders have to exist before the file is written, because a path such as
    // proc/sys/kernel/arch lies several levels below an empty root. Paths must not start with a
    // slash: operator/ replaces the root when its right side is absolute, and the file would then
    // land outside the scratch folder.
    void add(const std::string& path, const std::string& content) {
        const std::filesystem::path file = root() / path;
        std::filesystem::create_directories(file.parent_path());
        testing::write_text(file.string(), content);
    }
    std::filesystem::path root() const { return scratch_.path(); }

private:
    testing::ScratchDirectory scratch_;
};

// Builds the CPUID answer of a machine whose hypervisor bit is set. The default second signature
// is twelve NULs, which stands for no second hypervisor interface. A plain literal becomes a
// std::string only up to its first NUL, so a signature padded with NULs, such as KVM's, has to be
// passed with its length of 12.
HypervisorLeaves leaves(std::string signature, std::string second = std::string(12, '\0'), bool root = false) {
    return HypervisorLeaves{true, std::move(signature), std::move(second), root};
}

TEST(VirtualMachine, NamedByTheProcessorFirstThenTheFirmware) {
    // The two constants differ in what is known. Default leaves mean the processor was asked and
    // showed no hypervisor, so a Dell vendor string beside them gives a firm no. An empty optional
    // means there was no CPUID to ask, and then a board name alone leaves the answer unknown.
    const std::optional<HypervisorLeaves> bare = HypervisorLeaves{};  // CPUID without the hypervisor bit
    const std::optional<HypervisorLeaves> no_cpuid;                 // ARM64
    struct Case {
        const char* what;
        std::optional<HypervisorLeaves> cpuid;
        Files files;
        // False when nothing allows a verdict. An empty vendor therefore means "not a virtual
        // machine" only while this is true.
        bool known;
        std::string vendor;
    };
    // A recognised CPUID signature decides by itself, and the firmware is asked when the signature
    // is unknown or absent. "Microsoft Hv" needs a second look: a KVM signature in the second set
    // of leaves changes the vendor to KVM, and the root flag changes the answer to no virtual
    // machine, since Windows itself then runs as the root partition. In DMI the vendor Microsoft
    // is not enough either; the product name has to be "Virtual Machine", or a Surface laptop
    // would count as a guest.
    const Case cases[] = {
        {"KVM's signature", leaves(std::string("KVMKVMKVM\0\0\0", 12)), {}, true, "KVM"},
        {"VMware's", leaves("VMwareVMware"), {}, true, "VMware"},
        {"Parallels' scrambled one", leaves(" lrpepyh  vr"), {}, true, "Parallels"},
        {"KVM behind Hyper-V's interface", leaves("Microsoft Hv", std::string("KVMKVMKVM\0\0\0", 12)), {}, true, "KVM"},
        {"a Hyper-V guest", leaves("Microsoft Hv"), {}, true, "Microsoft Hyper-V"},
        {"Windows as Hyper-V's root partition", leaves("Microsoft Hv", std::string(12, '\0'), true), {}, true, ""},
        {"an unknown signature, the firmware names it", leaves("NewVisorNewV"),
         {{"sys/class/dmi/id/sys_vendor", "QEMU\n"}}, true, "QEMU"},
        {"an unknown signature alone", leaves("NewVisor\x01\0\0\0"), {}, true, "unknown hypervisor \"NewVisor\""},
        {"bare metal x86", bare, {{"sys/class/dmi/id/sys_vendor", "Dell Inc.\n"}}, true, ""},
        {"a Xen guest with the bit clear", bare, {{"sys/hypervisor/type", "xen\n"}}, true, "Xen"},
        {"Hyper-V by DMI on ARM64", no_cpuid,
         {{"sys/class/dmi/id/sys_vendor", "Microsoft Corporation\n"},
          {"sys/class/dmi/id/product_name", "Virtual Machine\n"}}, true, "Microsoft Hyper-V"},
        {"a Surface laptop is no Hyper-V", no_cpuid,
         {{"sys/class/dmi/id/sys_vendor", "Microsoft Corporation\n"},
          {"sys/class/dmi/id/product_name", "Surface Laptop 7\n"}}, true, ""},
        {"QEMU's virt board", no_cpuid,
         {{"sys/firmware/devicetree/base/compatible", std::string("linux,dummy-virt\0", 17)}}, true, "QEMU"},
        {"a device tree hypervisor node", no_cpuid,
         {{"sys/firmware/devicetree/base/hypervisor/compatible", std::string("xen,xen\0", 8)}}, true,
         "an unnamed hypervisor"},
        {"an ARM board that tells nothing", no_cpuid,
         {{"sys/firmware/devicetree/base/model", std::string("Raspberry Pi 4 Model B\0", 23)}}, false, ""},
    };
    for (const Case& c : cases) {
        const Tree tree(c.files);
        // CPUID comes from the table and the firmware names from the tree, so the result does not
        // depend on the machine that runs the test.
        const VirtualMachine machine = identify_virtual_machine(c.cpuid, read_firmware_names(tree.root()));
        EXPECT_EQ(machine.known, c.known) << c.what;
        EXPECT_EQ(machine.vendor, c.vendor) << c.what;
    }
    EXPECT_EQ(virtual_machine_text({true, "KVM"}), "KVM");
    EXPECT_EQ(virtual_machine_text({true, ""}), "no");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the wording of the reason open.
    EXPECT_EQ(virtual_machine_text({}).rfind("not available (", 0), 0u);
}

// A program is emulated when the architecture it was built for differs from the one its kernel
// reports. The kernel's architecture comes from proc/sys/kernel/arch, or from the kind of fields
// in proc/cpuinfo when that file is absent.
TEST(Emulation, TheKernelsArchitectureAgainstTheProgramsOwn) {
    const std::string x86_cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nflags\t\t: fpu sse2 lm avx\n";
    const std::string arm_cpuinfo = "processor\t: 0\nFeatures\t: fp asimd\nCPU implementer\t: 0x41\n";
    struct Case {
        const char* what;
        std::string_view program;
        Files files;
        // Without a known kernel architecture the last row expects emulated to be false as well,
        // so false proves a native run only together with known.
        bool known;
        bool emulated;
        // The display spelling, x86-64 or ARM64, whereas program and the arch file use the
        // kernel's own x86_64 and aarch64.
        std::string machine;
    };
    const Case cases[] = {
        {"the ARM64 runner on x86-64", "aarch64", {{"proc/sys/kernel/arch", "x86_64\n"}}, true, true, "x86-64"},
        {"the x86-64 program at home", "x86_64", {{"proc/sys/kernel/arch", "x86_64\n"}}, true, false, "x86-64"},
        {"the ARM64 runner at home", "aarch64", {{"proc/sys/kernel/arch", "aarch64\n"}}, true, false, "ARM64"},
        {"x86-64 under an ARM64 kernel", "x86_64", {{"proc/sys/kernel/arch", "aarch64\n"}}, true, true, "ARM64"},
        {"an old kernel: its x86 cpuinfo", "aarch64", {{"proc/cpuinfo", x86_cpuinfo}}, true, true, "x86-64"},
        {"an old kernel: its ARM64 cpuinfo", "aarch64", {{"proc/cpuinfo", arm_cpuinfo}}, true, false, "ARM64"},
        // The kernel's own file wins over a cpuinfo an emulator may have put in place.
        {"arch and a translated cpuinfo", "aarch64",
         {{"proc/sys/kernel/arch", "x86_64\n"}, {"proc/cpuinfo", arm_cpuinfo}}, true, true, "x86-64"},
        {"nothing tells", "aarch64", {{"proc/cpuinfo", "processor\t: 0\nisa\t: rv64\n"}}, false, false, ""},
    };
    for (const Case& c : cases) {
        const Tree tree(c.files);
        const Emulation emulation = check_emulation(c.program, read_kernel_architecture(tree.root()));
        EXPECT_EQ(emulation.known, c.known) << c.what;
        EXPECT_EQ(emulation.emulated, c.emulated) << c.what;
        EXPECT_EQ(emulation.machine, c.machine) << c.what;
    }
}

// One reading of a tree, as at one end of a run, `at_seconds` on the clock.
ConditionCounters counters_of(const Files& files, double at_seconds) {
    const Tree tree(files);
    ConditionCounters counters = read_condition_counters(tree.root());
    // Replaces whatever the reader left here with a fixed time, so that the seconds between two
    // readings are exact and do not depend on how fast the test runs.
    counters.at_seconds = at_seconds;
    return counters;
}

// The name file tells which zone is a processor package. In the case with several zones only the
// package's 100 J may count: adding the core zone's 90 J would count the cores twice.
const char* const package_name = "sys/class/powercap/intel-rapl:0/name";
const char* const package_energy = "sys/class/powercap/intel-rapl:0/energy_uj";
// Needed to read a counter that started again from zero. In the wrap-around case the plain
// difference, 200000000 - 999900000000, is negative; adding the range of 1000000000000 gives
// 300000000 microjoules, the expected 300 J.
const char* const package_range = "sys/class/powercap/intel-rapl:0/max_energy_range_uj";

// Each row writes two trees and compares them as readings 10 s apart. A quantity the machine does
// not report stays empty instead of becoming 0: a missing steal column gives no share, while a
// throttle counter that is present but did not move gives 0 events.
TEST(RunConditions, BetweenTwoReadings) {
    struct Case {
        const char* what;
        Files before, after;
        // Length of the timed run, which may be shorter than the time between the readings.
        // Average power is taken over the whole interval, and the joules are that power multiplied
        // by this length.
        double timed_seconds;
        std::optional<double> steal_share;
        std::optional<std::uint64_t> throttle_events;
        std::optional<double> joules, watts;
        // Empty in the rows that expect joules; the other rows expect the reason why there are
        // none.
        std::string energy_unavailable;
    };
    const std::string permission = "needs permission: run as root or grant read access to energy_uj";
    // In the steal row user rises by 400, system by 120, idle by 300 and steal by 180, so the
    // share is 180 / 1000. The guest column rises by 300 too; adding it would count that time
    // twice and give 180 / 1300, about 0.14.
    const Case cases[] = {
        // 1000 ticks pass, 180 of them stolen; guest columns (already in user) are not added.
        {"steal", {{"proc/stat", "cpu  1000 0 100 5000 0 0 0 20 400 0\ncpu0 1 2 3\n"}},
         {{"proc/stat", "cpu  1400 0 220 5300 0 0 0 200 700 0\n"}}, 10, 0.18, std::nullopt, std::nullopt,
         std::nullopt, "this machine exposes no processor package energy counter"},
        {"a kernel without the steal column", {{"proc/stat", "cpu  1 2 3 4 5 6 7\n"}},
         {{"proc/stat", "cpu  9 2 3 4 5 6 7\n"}}, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         "this machine exposes no processor package energy counter"},
        // cpu0's core counter rose 3, the package counter (shown on both processors) 2: three events.
        {"throttling",
         {{"sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "10\n"},
          {"sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "5\n"},
          {"sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "4\n"},
          {"sys/devices/system/cpu/cpu1/thermal_throttle/package_throttle_count", "5\n"}},
         {{"sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "13\n"},
          {"sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "7\n"},
          {"sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "4\n"},
          {"sys/devices/system/cpu/cpu1/thermal_throttle/package_throttle_count", "7\n"}},
         10, std::nullopt, 3u, std::nullopt, std::nullopt, "this machine exposes no processor package energy counter"},
        {"counters that did not move",
         {{"sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "10\n"}},
         {{"sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "10\n"}}, 10, std::nullopt, 0u,
         std::nullopt, std::nullopt, "this machine exposes no processor package energy counter"},
        // 500 J over the 10 s between the readings: 50 W, so 400 J over the 8 s timed.
        {"energy", {{package_name, "package-0\n"}, {package_energy, "1000000000\n"}, {package_range, "262143328850\n"}},
         {{package_name, "package-0\n"}, {package_energy, "1500000000\n"}, {package_range, "262143328850\n"}}, 8,
         std::nullopt, std::nullopt, 400.0, 50.0, ""},
        // The counter wrapped past its range: 100 J to the top, 200 J after it.
        {"energy across a wrap-around",
         {{package_name, "package-0\n"}, {package_energy, "999900000000\n"}, {package_range, "1000000000000\n"}},
         {{package_name, "package-0\n"}, {package_energy, "200000000\n"}, {package_range, "1000000000000\n"}}, 10,
         std::nullopt, std::nullopt, 300.0, 30.0, ""},
        // The sub-zone (the cores, inside the package) and the platform zone are not added.
        {"package zones only",
         {{package_name, "package-0\n"}, {package_energy, "0\n"}, {package_range, "100000000000\n"},
          {"sys/class/powercap/intel-rapl:0:0/name", "core\n"}, {"sys/class/powercap/intel-rapl:0:0/energy_uj", "0\n"},
          {"sys/class/powercap/intel-rapl:0:0/max_energy_range_uj", "100000000000\n"},
          {"sys/class/powercap/intel-rapl:1/name", "psys\n"}, {"sys/class/powercap/intel-rapl:1/energy_uj", "0\n"},
          {"sys/class/powercap/intel-rapl:1/max_energy_range_uj", "100000000000\n"}},
         {{package_name, "package-0\n"}, {package_energy, "100000000\n"}, {package_range, "100000000000\n"},
          {"sys/class/powercap/intel-rapl:0:0/name", "core\n"},
          {"sys/class/powercap/intel-rapl:0:0/energy_uj", "90000000\n"},
          {"sys/class/powercap/intel-rapl:0:0/max_energy_range_uj", "100000000000\n"},
          {"sys/class/powercap/intel-rapl:1/name", "psys\n"},
          {"sys/class/powercap/intel-rapl:1/energy_uj", "900000000\n"},
          {"sys/class/powercap/intel-rapl:1/max_energy_range_uj", "100000000000\n"}},
         10, std::nullopt, std::nullopt, 100.0, 10.0, ""},
    };
    for (const Case& c : cases) {
        const RunConditions conditions =
            conditions_between(counters_of(c.before, 100.0), counters_of(c.after, 110.0), c.timed_seconds);
        // Presence is compared first and the values only when both sides have one, so a missing
        // figure is reported as a failed case instead of an empty optional being dereferenced.
        EXPECT_EQ(conditions.steal_share.has_value(), c.steal_share.has_value()) << c.what;
        if (c.steal_share && conditions.steal_share) {
            EXPECT_DOUBLE_EQ(*conditions.steal_share, *c.steal_share) << c.what;
        }
        EXPECT_EQ(conditions.throttle_events, c.throttle_events) << c.what;
        EXPECT_EQ(conditions.energy_joules.has_value(), c.joules.has_value()) << c.what;
        if (c.joules && conditions.energy_joules) {
            EXPECT_NEAR(*conditions.energy_joules, *c.joules, 1e-6) << c.what;
            // A missing average becomes 0 and fails the comparison. The expected watts are
            // dereferenced unchecked, so a row that sets joules must set watts too.
            EXPECT_NEAR(conditions.average_watts.value_or(0), *c.watts, 1e-9) << c.what;
        }
        EXPECT_EQ(conditions.energy_unavailable, c.energy_unavailable) << c.what;
        EXPECT_FALSE(conditions.average_mhz.has_value()) << c.what;  // sampled by the meter only
    }
}

// Since Linux 5.10 energy_uj is readable by root only. The tests may run as root, which reads any
// file, so a folder stands in for the refused file: both fail to read as a regular file.
TEST(RunConditions, AnUnreadableEnergyCounterNeedsPermission) {
    // The name and the range stay readable, so the zone still counts as a package and only its
    // energy counter refuses.
    const Tree tree({{package_name, "package-0\n"}, {package_range, "262143328850\n"}});
    std::filesystem::create_directories(tree.root() / package_energy);
    const ConditionCounters counters = read_condition_counters(tree.root());
    EXPECT_EQ(counters.energy_access, EnergyAccess::needs_permission);
    // One reading can serve as both ends, because the refused access decides the result here and
    // not a difference between counters.
    const RunConditions conditions = conditions_between(counters, counters, 10);
    EXPECT_FALSE(conditions.energy_joules.has_value());
    EXPECT_EQ(energy_line(conditions),
              "energy: not available (needs permission: run as root or grant read access to energy_uj)");
    EXPECT_EQ(energy_meter_text(counters),
              "not available (needs permission: run as root or grant read access to energy_uj)");
}

TEST(RunConditions, NotesOnlyWhenTheyMatter) {
    struct Case {
        std::optional<double> steal;
        std::optional<std::uint64_t> throttled;
        std::vector<std::string> notes;
    };
    const std::string steal_18 =
        "The hypervisor gave 18 % of this virtual machine's processor time to other guests during the run: the "
        "score is lower than this hardware can reach.";
    // A throttle count of 0 adds no note, just like a missing one, and a count of 1 takes the
    // singular "time". The vectors are compared in order, so with both causes present the steal
    // note has to come first.
    const Case cases[] = {
        {0.18, 0u, {steal_18}},
        {0.02, std::nullopt, {}},  // 2 % is not above the line
        {std::nullopt, 1u,
         {"The processor throttled 1 time during the run (thermal limit): the score is lower than this processor "
          "reaches when cool."}},
        {0.5, 7u,
         {"The hypervisor gave 50 % of this virtual machine's processor time to other guests during the run: the "
          "score is lower than this hardware can reach.",
          "The processor throttled 7 times during the run (thermal limit): the score is lower than this processor "
          "reaches when cool."}},
    };
    for (const Case& c : cases) {
        RunConditions conditions;
        conditions.steal_share = c.steal;
        conditions.throttle_events = c.throttled;
        EXPECT_EQ(run_condition_notes(conditions), c.notes);
    }
    RunConditions measured;
    // The line shows whole joules and one decimal of watts: 812.4 becomes 812 and 37.52 becomes
    // 37.5.
    measured.energy_joules = 812.4;
    measured.average_watts = 37.52;
    EXPECT_EQ(energy_line(measured), "energy: 812 J over the run, 37.5 W on average");
    // Conditions that were never filled in give an empty line, not an "energy:" label without a
    // figure.
    EXPECT_EQ(energy_line(RunConditions{}), "");
}

// Each quantity is merged in its own way: the larger steal share of 0.01 and 0.05 is kept, the
// throttle events add up to 2 + 3 = 5, and the clock speeds average to (3000 + 3400) / 2 = 3200
// MHz.
TEST(RunConditions, ASeriesGivesItsWorstStealItsTotalsAndItsMeans) {
    RunConditions first, second;
    first.steal_share = 0.01;
    second.steal_share = 0.05;
    first.throttle_events = 2;
    second.throttle_events = 3;
    first.average_mhz = 3000;
    second.average_mhz = 3400;
    first.energy_joules = 100;
    first.average_watts = 10;  // the second run has no energy figure
    const RunConditions series = combined_conditions({first, second});
    EXPECT_EQ(series.steal_share, 0.05);
    EXPECT_EQ(series.throttle_events, 5u);
    EXPECT_EQ(series.average_mhz, 3200.0);
    // Energy is all or nothing: the first run's 100 J alone would pass for the total of both runs,
    // so one run without a figure leaves the series without joules and watts.
    EXPECT_FALSE(series.energy_joules.has_value());
    EXPECT_FALSE(series.average_watts.has_value());
    // A series without runs has no worst share; a 0 here would claim that steal was measured and
    // none was found.
    EXPECT_FALSE(combined_conditions({}).steal_share.has_value());
}

}  // namespace
}  // namespace pyrelite
