// The hypervisor on Windows: the processor's CPUID leaves, then the firmware's names in the registry.
#include "sysinfo/virtual_machine.h"

#include "platform/cpuid.h"
#include "sysinfo/windows/registry_text.h"

namespace pyrelite {

VirtualMachine read_virtual_machine() {
    // The firmware's SMBIOS names, as Windows copies them into the registry at start-up.
    const wchar_t* bios = L"HARDWARE\\DESCRIPTION\\System\\BIOS";
    FirmwareNames names;
    names.dmi_vendor = registry_text(bios, L"SystemManufacturer");
    names.dmi_product = registry_text(bios, L"SystemProductName");
    return identify_virtual_machine(read_cpuid_hypervisor(), names);
}

}  // namespace pyrelite
