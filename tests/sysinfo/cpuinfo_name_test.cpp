/*
 * Checks how cpu_name_from_kernel turns the text of /proc/cpuinfo and a device tree model string
 * into one display name. A helper builds ARM processor blocks, the first test joins them into
 * whole machines, and each table row pairs the two inputs with the expected name. The rows fix the
 * order of preference: a model name line, then known core names, then the board, then the raw
 * implementer and part numbers, and an empty string when nothing usable is left.
 */
#include "sysinfo/cpuinfo_name.h"

#include <gtest/gtest.h>

#include <string>

namespace pyrelite {
namespace {

// One /proc/cpuinfo block of a 64-bit ARM processor, as the kernel prints it.
std::string arm_processor(int number, const char* implementer, const char* part) {
    // The text ends with a blank line, so blocks can be joined with + into the listing of a
    // machine with several processors.
    return "processor\t: " + std::to_string(number) +
           "\nBogoMIPS\t: 50.00\nFeatures\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics\n"
           "CPU implementer\t: " + implementer + "\nCPU architecture: 8\nCPU variant\t: 0x3\n"
           "CPU part\t: " + part + "\nCPU revision\t: 1\n\n";
}

TEST(CpuinfoName, ModelNameThenCoreTableThenBoardThenNumbers) {
    const std::string n1_server = arm_processor(0, "0x41", "0xd0c") + arm_processor(1, "0x41", "0xd0c");
    // Four processors must give two names, not four: equal cores collapse, and the expected names
    // follow the order in which the processors are listed.
    const std::string big_little = arm_processor(0, "0x41", "0xd05") + arm_processor(1, "0x41", "0xd05") +
                                   arm_processor(2, "0x41", "0xd0b") + arm_processor(3, "0x41", "0xd0b");
    const std::string unknown_part = arm_processor(0, "0x41", "0xd8f");
    const std::string mixed_vendors = arm_processor(0, "0xc0", "0xac3") + arm_processor(1, "0x41", "0xd0c");
    const std::string unknown_vendor = arm_processor(0, "0x70", "0x663");
    struct Case {
        std::string cpuinfo;
        std::string device_tree_model;
        const char* expected;
    };
    const Case cases[] = {
        {"processor\t: 0\nmodel name\t: AMD EPYC 7763 64-Core Processor\n", "", "AMD EPYC 7763 64-Core Processor"},
        {"processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nCPU implementer\t: 0x41\nCPU part\t: 0xd03\n",
         "", "ARMv7 Processor rev 4 (v7l)"},  // a 32-bit kernel names it itself
        {n1_server, "", "ARM Neoverse-N1"},
        {n1_server, std::string("Some Board\0", 11), "ARM Neoverse-N1"},  // the core says more than the board
        {big_little, "", "ARM Cortex-A55 + Cortex-A76"},
        {mixed_vendors, "", "Ampere Ampere-1 + ARM Neoverse-N1"},
        {unknown_part, std::string("Raspberry Pi 4 Model B Rev 1.4\0", 32), "Raspberry Pi 4 Model B Rev 1.4"},
        {unknown_part, "", "ARM part 0xd8f"},
        {unknown_vendor, "", "implementer 0x70 part 0x663"},
        {"", std::string("Radxa ROCK 5B\0", 14), "Radxa ROCK 5B"},
        {"processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: garbage\n", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cpu_name_from_kernel(c.cpuinfo, c.device_tree_model), c.expected) << c.cpuinfo;
    }
}

// A part line without its processor's implementer line must not borrow the previous processor's.
TEST(CpuinfoName, PartIsPairedWithItsOwnProcessorsImplementer) {
    const std::string cpuinfo = arm_processor(0, "0x41", "0xd0c") + "processor\t: 1\nCPU part\t: 0xd0b\n";
    // Pairing processor 1's part with the earlier 0x41 would add Cortex-A76 to the name, as the
    // big_little machine above shows.
    EXPECT_EQ(cpu_name_from_kernel(cpuinfo, ""), "ARM Neoverse-N1");
}

}  // namespace
}  // namespace pyrelite
