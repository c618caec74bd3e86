/*
 * Decides whether the machine is virtual by asking its sources in a fixed order of precedence.
 * read_firmware_names only collects texts and flags from files; identify_virtual_machine decides
 * from its arguments alone, so it works the same for names from any system. The result has three
 * states, which virtual_machine_text puts into words: unknown, bare metal (known with an empty
 * vendor) and a named hypervisor.
 */
#include "sysinfo/virtual_machine.h"

#include <array>
#include <string_view>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

struct Signature {
    std::string_view signature;  // the 12 bytes of the vendor leaf
    std::string_view vendor;
};

// The vendor leaves' signatures of the hypervisors in use, as each one documents it.
constexpr std::array<Signature, 11> signatures{{
    {std::string_view("KVMKVMKVM\0\0\0", 12), "KVM"},
    {"Microsoft Hv", "Microsoft Hyper-V"},
    {"VMwareVMware", "VMware"},
    {"XenVMMXenVMM", "Xen"},
    {"TCGTCGTCGTCG", "QEMU (emulated processor)"},
    {"VBoxVBoxVBox", "VirtualBox"},
    {" lrpepyh  vr", "Parallels"},
    {"bhyve bhyve ", "bhyve"},
    {"ACRNACRNACRN", "ACRN"},
    {std::string_view("Jailhouse\0\0\0", 12), "Jailhouse"},
    {"QNXQVMBSQG\0\0", "QNX hypervisor"},
}};

std::string_view vendor_of_signature(std::string_view signature) {
    for (const Signature& known : signatures) {
        // Compares length and bytes, NULs included; an unlisted signature gives an empty view,
        // which the callers take as no match.
        if (known.signature == signature) return known.vendor;
    }
    return {};
}

// A signature nobody here knows, shown as its printable bytes.
std::string unknown_signature_vendor(std::string_view signature) {
    std::string text;
    for (const char c : signature) {
        // Bytes from 0x80 up fail one of the two tests whether char is signed or not, so only
        // printable ASCII is kept.
        if (c >= 0x20 && c < 0x7f) text += c;
    }
    const std::string_view trimmed = trim_blanks(text);
    // A signature of NULs or blanks still needs a non-empty name, because an empty vendor would
    // mean bare metal.
    if (trimmed.empty()) return "an unnamed hypervisor";
    return "unknown hypervisor \"" + std::string(trimmed) + "\"";
}

struct DmiName {
    std::string_view vendor;   // the system vendor, exactly
    std::string_view product;  // the product name as well, when the vendor alone says nothing; empty: any
    std::string_view name;
};

// Vendors and products that only virtual machines report.
constexpr std::array<DmiName, 12> dmi_names{{
    {"QEMU", "", "QEMU"},
    {"VMware, Inc.", "", "VMware"},
    {"innotek GmbH", "", "VirtualBox"},
    {"Oracle Corporation", "VirtualBox", "VirtualBox"},
    {"Microsoft Corporation", "Virtual Machine", "Microsoft Hyper-V"},
    {"Xen", "", "Xen"},
    {"Parallels Software International Inc.", "", "Parallels"},
    {"Parallels International GmbH.", "", "Parallels"},
    {"BHYVE", "", "bhyve"},
    {"Amazon EC2", "", "Amazon EC2"},
    {"Google", "Google Compute Engine", "Google Compute Engine"},
    {"OpenStack Foundation", "", "OpenStack"},
}};

std::string_view vendor_of_dmi(std::string_view vendor, std::string_view product) {
    for (const DmiName& known : dmi_names) {
        // Names must match in full, case included. "Microsoft Corporation" counts only with the
        // product "Virtual Machine"; with another product the search goes on and finds nothing.
        if (known.vendor == vendor && (known.product.empty() || known.product == product)) return known.name;
    }
    return {};
}

std::string file_text(const std::filesystem::path& path) {
    // Trimming removes the newline that ends a sysfs value, which would defeat the exact
    // comparisons made later. A missing file gives an empty text.
    return std::string(trim_blanks(read_text_file(path).value_or(std::string{})));
}

// Marks the answer as known, so an empty `vendor` here states bare metal, unlike a default
// VirtualMachine.
VirtualMachine virtual_machine(std::string vendor) { return VirtualMachine{true, std::move(vendor)}; }

}  // namespace

FirmwareNames read_firmware_names(const std::filesystem::path& root) {
    FirmwareNames names;
    names.hypervisor_type = file_text(root / "sys/hypervisor/type");
    names.dmi_vendor = file_text(root / "sys/class/dmi/id/sys_vendor");
    names.dmi_product = file_text(root / "sys/class/dmi/id/product_name");
    const auto devicetree = root / "sys/firmware/devicetree/base";
    std::error_code error;
    // With an error_code argument a missing path gives false instead of an exception.
    names.devicetree_hypervisor = std::filesystem::is_directory(devicetree / "hypervisor", error);
    // "compatible" holds NUL-separated names.
    const std::string compatible = read_text_file(devicetree / "compatible").value_or(std::string{});
    // The string carries its length, so the search runs past the NULs and finds the name at any
    // place in the list.
    names.devicetree_virt_board = compatible.find("linux,dummy-virt") != std::string::npos;
    return names;
}

VirtualMachine identify_virtual_machine(const std::optional<HypervisorLeaves>& cpuid, const FirmwareNames& names) {
    // Once the hypervisor bit is set every path in this block returns a result, so the kernel's
    // type and the device tree are not consulted.
    if (cpuid && cpuid->present) {
        // A recognised second signature wins over the first: "Microsoft Hv" followed by KVM's
        // signature gives "KVM", as KVM can present Hyper-V's interface to its guests.
        if (const auto second = vendor_of_signature(cpuid->second_signature); !second.empty()) {
            return virtual_machine(std::string(second));
        }
        // This must come before the lookup below, which would report the root partition as a
        // Hyper-V guest.
        if (cpuid->signature == "Microsoft Hv" && cpuid->hyperv_root_partition) return virtual_machine({});
        if (const auto vendor = vendor_of_signature(cpuid->signature); !vendor.empty()) {
            return virtual_machine(std::string(vendor));
        }
        // A hypervisor that does not name itself in a known way: the firmware may.
        if (const auto dmi = vendor_of_dmi(names.dmi_vendor, names.dmi_product); !dmi.empty()) {
            return virtual_machine(std::string(dmi));
        }
        // This text is never empty, so a set hypervisor bit without a known name still counts as
        // virtual.
        return virtual_machine(unknown_signature_vendor(cpuid->signature));
    }
    // Xen's paravirtualised guests may run with the bit clear; the kernel knows its hypervisor.
    if (names.hypervisor_type == "xen") return virtual_machine("Xen");
    // Other types are shown as the kernel spells them.
    if (!names.hypervisor_type.empty()) return virtual_machine(names.hypervisor_type);
    if (const auto dmi = vendor_of_dmi(names.dmi_vendor, names.dmi_product); !dmi.empty()) {
        return virtual_machine(std::string(dmi));
    }
    // Tested before the board, so a tree with both signs gives the unnamed hypervisor.
    if (names.devicetree_hypervisor) return virtual_machine("an unnamed hypervisor");
    if (names.devicetree_virt_board) return virtual_machine("QEMU");
    // Comes after the name checks so that a guest whose bit is clear but whose DMI vendor is
    // "QEMU" is still recognised above.
    if (cpuid) return virtual_machine({});  // the processor would have said
    // Without CPUID, a vendor that matched nothing in the table is taken as bare metal; with no
    // vendor either, the result stays unknown.
    if (!names.dmi_vendor.empty()) return virtual_machine({});
    return {};
}

std::string virtual_machine_text(const VirtualMachine& machine) {
    if (!machine.known) return "not available (neither the processor nor the firmware tells)";
    return machine.vendor.empty() ? "no" : machine.vendor;
}

}  // namespace pyrelite
