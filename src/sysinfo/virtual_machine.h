// Whether the system runs in a virtual machine, and under which hypervisor. A score measured in a
// guest depends on its host (the other guests, the virtual processors' placement), so results say so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/cpuid.h"

namespace pyrelite {

struct VirtualMachine {
    bool known = false;  // some source told; otherwise nothing can be said either way
    std::string vendor;  // "KVM", "VMware", ...; empty on bare metal (when known)

    bool is_virtual() const { return known && !vendor.empty(); }
};

// What the firmware and the kernel name the machine: the hypervisor type the kernel found
// (/sys/hypervisor/type, "xen"), the DMI system vendor and product ("QEMU", "VMware, Inc.", "Virtual
// Machine"; on Windows the same names from the registry), and the device tree's signs of a virtual
// machine on ARM boards. Empty texts where a source is missing.
struct FirmwareNames {
    std::string hypervisor_type;
    std::string dmi_vendor;
    std::string dmi_product;
    bool devicetree_hypervisor = false;  // a /hypervisor node, as Xen and others add
    bool devicetree_virt_board = false;  // QEMU's and its accelerators' "linux,dummy-virt" board
};

// The names under `root` (normally "/") of a Linux system.
FirmwareNames read_firmware_names(const std::filesystem::path& root);

// The hypervisor the processor names (CPUID) comes first: it is the one that runs the system. Where
// the processor names none, the kernel's and the firmware's names may still tell a virtual machine. A
// processor with CPUID and no hypervisor bit is bare metal, and so is a machine whose firmware names
// a vendor that makes no virtual machine; anything else is unknown. Windows running as Hyper-V's root
// partition (virtualisation-based security) runs on the hardware: not a virtual machine.
VirtualMachine identify_virtual_machine(const std::optional<HypervisorLeaves>& cpuid, const FirmwareNames& names);

// This machine's: the CPUID leaves and, on Linux, read_firmware_names("/"), on Windows the registry's
// BIOS names.
VirtualMachine read_virtual_machine();

// The value of the "Virtual machine" row: the vendor, "no" on bare metal, "not available (...)".
std::string virtual_machine_text(const VirtualMachine& machine);

}  // namespace pyrelite
