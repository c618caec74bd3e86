// The processor's own description of itself, where the instruction set has one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pyrelite {

// The registers of the three brand-string leaves (0x80000002..4), each leaf's EAX, EBX, ECX, EDX in
// that order: 48 bytes of text, NUL-padded.
using BrandRegisters = std::array<std::uint32_t, 12>;

// The brand-string leaves of CPUID; nothing where the processor does not have them (the highest
// extended leaf is checked first) or is not an x86 processor.
std::optional<BrandRegisters> read_cpuid_brand_registers();

// What the processor says of a hypervisor beneath the system: the hypervisor bit (leaf 1, ECX bit
// 31) and, when it is set, the vendor signatures of the hypervisor leaves.
struct HypervisorLeaves {
    bool present = false;        // the hypervisor bit
    std::string signature;       // leaf 0x40000000's EBX, ECX, EDX: 12 bytes, "KVMKVMKVM\0\0\0"
    // Leaf 0x40000100's signature: a hypervisor that offers another's interface at 0x40000000 (KVM
    // offering Hyper-V's to Windows guests) names itself here. Often zeros or unrelated bytes.
    std::string second_signature;
    // Hyper-V's leaf 0x40000003 EBX bit 0 (CreatePartitions): the system is the root partition, the
    // host that runs on the hardware beneath Hyper-V, not a guest.
    bool hyperv_root_partition = false;
};

// The hypervisor leaves of CPUID; nothing where the instruction set has no CPUID.
std::optional<HypervisorLeaves> read_cpuid_hypervisor();

}  // namespace pyrelite
