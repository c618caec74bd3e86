// The hypervisor on Linux: the processor's CPUID leaves, then the kernel's and the firmware's names.
#include "sysinfo/virtual_machine.h"

#include "platform/cpuid.h"

namespace pyrelite {

VirtualMachine read_virtual_machine() {
    return identify_virtual_machine(read_cpuid_hypervisor(), read_firmware_names("/"));
}

}  // namespace pyrelite
