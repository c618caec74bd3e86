/*
 * Checks how the gathered facts become the text of the information panel: first the formatting of
 * single values, then the labelled rows built from a whole SystemInfo. The adapter's fields are
 * left at their defaults there, so the rows for a machine without one are covered too.
 */
#include "sysinfo/system_info_text.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(SystemInfoText, CoresClockAndMemory) {
    EXPECT_EQ(cores_text(8, 16), "8C / 16T");
    EXPECT_EQ(cores_text(0, 0), "0C / 0T");
    EXPECT_EQ(clock_text(3.6), "3.60 GHz");
    EXPECT_EQ(clock_text(0.0), "0.00 GHz");
    // 2.096 is rounded to two decimals, not cut to 2.09.
    EXPECT_EQ(clock_text(2096 * 0.001), "2.10 GHz");
    EXPECT_EQ(megabytes_text(0), "0 MB");
    // The largest 64-bit value must come out whole, without turning negative or losing digits.
    EXPECT_EQ(megabytes_text(18446744073709551615ull), "18446744073709551615 MB");
}

TEST(SystemInfoText, RowsInPanelOrderAndGroups) {
    SystemInfo info;
    info.cpu_name = "AMD Ryzen 7 7700X 8-Core Processor";
    info.physical_cores = 8;
    info.logical_threads = 16;
    info.base_clock_ghz = 4.5;
    info.l1_cache = "32 KB";
    info.l2_cache = "1 MB";
    info.l3_cache = "32 MB";
    info.ram_mb = 31949;
    info.os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)";
    info.computer_name = "tower";

    const auto groups = system_info_rows(info);
    ASSERT_EQ(groups.size(), 3u);
    std::vector<std::string> lines;
    // The groups are flattened into one list with "--" after each, so a row that lands in the
    // wrong group fails the comparison just as a wrong order does.
    for (const auto& group : groups) {
        for (const InfoRow& row : group) lines.push_back(row.label + "=" + row.value);
        lines.push_back("--");
    }
    const std::vector<std::string> expected = {
        "CPU=AMD Ryzen 7 7700X 8-Core Processor", "Cores=8C / 16T", "Freq=4.50 GHz", "L1=32 KB",
        "L2=1 MB", "L3=32 MB", "--",
        "GPU=not detected", "VRAM=0 MB", "RAM=31949 MB", "--",  // no adapter: said so, and 0 MB
        "OS=Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)", "PC=tower", "--",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace pyrelite
