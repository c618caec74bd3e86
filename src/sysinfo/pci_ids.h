// Names of PCI devices from the PCI ID database that the system ships (Debian's package pci.ids).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pyrelite {

struct PciIdNames {
    std::optional<std::string> vendor;  // "Advanced Micro Devices, Inc. [AMD/ATI]"
    std::optional<std::string> device;  // "Navi 23 [Radeon RX 6600/6600 XT/6600M]"
};

// The names that `database` (the text of a pci.ids file) gives a vendor and one of its devices.
// The file lists each vendor at the start of a line ("1002  Name"), its devices below it after one
// tab, their subsystems after two; comments start with '#', and the device classes ("C 03  ...")
// come last. Lines that do not follow this form are passed over, so a damaged file costs only the
// names it damages; an ID listed twice keeps its first name.
PciIdNames find_pci_id_names(std::string_view database, std::uint16_t vendor, std::uint16_t device);

// The text of the system's PCI ID database under `root`: Debian's place, or the one other
// distributions use; nothing when neither can be read.
std::optional<std::string> read_pci_id_database(const std::filesystem::path& root);

}  // namespace pyrelite
