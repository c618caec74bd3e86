#include "platform/cpuid.h"

#include <cpuid.h>

#include <cstring>

namespace pyrelite {

std::optional<BrandRegisters> read_cpuid_brand_registers() {
    BrandRegisters registers{};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned* out = &registers[leaf * 4];
        // __get_cpuid checks the highest extended leaf first and fails when the brand leaves are
        // beyond it, rather than returning whatever an unsupported leaf happens to hold.
        if (__get_cpuid(0x80000002u + leaf, &out[0], &out[1], &out[2], &out[3]) == 0) {
            return std::nullopt;
        }
    }
    return registers;
}

namespace {

std::string signature_of(unsigned leaf) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The hypervisor range is not reached through __get_cpuid, whose check of the highest leaf only
    // knows the basic and extended ranges; a hypervisor answers these leaves itself.
    __cpuid(leaf, eax, ebx, ecx, edx);
    char text[12];
    std::memcpy(text, &ebx, 4);
    std::memcpy(text + 4, &ecx, 4);
    std::memcpy(text + 8, &edx, 4);
    return std::string(text, sizeof text);
}

}  // namespace

std::optional<HypervisorLeaves> read_cpuid_hypervisor() {
    HypervisorLeaves leaves;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return leaves;
    leaves.present = (ecx >> 31) & 1u;
    // Without the bit, the hypervisor leaves are whatever the processor returns for a leaf it does
    // not have (on Intel, the highest basic leaf's values), so they are not read.
    if (!leaves.present) return leaves;
    leaves.signature = signature_of(0x40000000u);
    leaves.second_signature = signature_of(0x40000100u);
    if (leaves.signature == "Microsoft Hv") {
        __cpuid(0x40000003u, eax, ebx, ecx, edx);
        leaves.hyperv_root_partition = (ebx & 1u) != 0;
    }
    return leaves;
}

}  // namespace pyrelite
