/*
 * Looks up vendor and device names in text laid out like pci.ids, where a vendor line starts at
 * the margin, its devices follow behind one tab and subsystems behind two. A single database full
 * of misleading lines serves the whole table, so each case also shows that the lookup gets past
 * the others' traps.
 */
#include "sysinfo/pci_ids.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

// Gives a missing name a printable form, so one string comparison covers found and missing names
// alike.
std::string or_none(const std::optional<std::string>& name) {
    return name ? *name : "(none)";
}

// The file's layout, and the ways a damaged or unusual one must not mislead the lookup.
TEST(PciIds, FindsVendorAndDeviceNames) {
    const std::string database =
        "# comment 1002  Not a vendor\n"
        "\t73ff  A device before any vendor\n"
        "0fff  Vendor Before\n"
        "\t73ff  Another vendor's device\n"
        "1002  Advanced Micro Devices, Inc. [AMD/ATI]\r\n"  // a file saved with CRLF line ends
        "\t\t1002 7480  A subsystem, not the device 7480\n"
        "\t73Ff  Navi 23 [Radeon RX 6600/6600 XT/6600M]  \r\n"
        "# a comment inside the vendor\n"
        "\t1234\n"                                           // no name
        "\t73ef5  Five digits: not device 73ef\n"
        "\tzzzz  Not hex\n"
        "\t73ff  A later duplicate\n"
        "10de  NVIDIA Corporation\n"
        "\t1234  NVIDIA's 1234\n"
        "C 03  Display controller\n"
        "\t00  VGA compatible controller\n";
    struct Case {
        std::uint16_t vendor;
        std::uint16_t device;
        const char* vendor_name;
        const char* device_name;
    };
    // For 1002:73ff the lookup must pass over the 73ff before any vendor and the one under 0fff,
    // match "73Ff" regardless of case, drop the trailing blanks and carriage return, and prefer
    // this line to the later duplicate. For 1002:1234 the nameless line gives no name, and the
    // 1234 under 10de must not stand in for it.
    const Case cases[] = {
        {0x1002, 0x73ff, "Advanced Micro Devices, Inc. [AMD/ATI]", "Navi 23 [Radeon RX 6600/6600 XT/6600M]"},
        {0x1002, 0x7480, "Advanced Micro Devices, Inc. [AMD/ATI]", "(none)"},
        {0x1002, 0x73ef, "Advanced Micro Devices, Inc. [AMD/ATI]", "(none)"},
        {0x1002, 0x1234, "Advanced Micro Devices, Inc. [AMD/ATI]", "(none)"},
        {0x10de, 0x1234, "NVIDIA Corporation", "NVIDIA's 1234"},
        {0x0fff, 0x73ff, "Vendor Before", "Another vendor's device"},
        {0x1ed5, 0x0100, "(none)", "(none)"},
        {0x0003, 0x0000, "(none)", "(none)"},  // the class line "C 03" is no vendor
    };
    for (const Case& c : cases) {
        const PciIdNames names = find_pci_id_names(database, c.vendor, c.device);
        EXPECT_EQ(or_none(names.vendor), c.vendor_name) << std::hex << c.vendor << ":" << c.device;
        EXPECT_EQ(or_none(names.device), c.device_name) << std::hex << c.vendor << ":" << c.device;
    }
    const PciIdNames empty = find_pci_id_names("", 0x1002, 0x73ff);
    EXPECT_FALSE(empty.vendor || empty.device);
}

}  // namespace
}  // namespace pyrelite
