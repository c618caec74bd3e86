// The processor's own description of itself, where the instruction set has one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pyrelite {

// The registers of the three brand-string leaves (0x80000002..4), each leaf's EAX, EBX, ECX, EDX in
// that order: 48 bytes of text, NUL-padded.
using BrandRegisters = std::array<std::uint32_t, 12>;

// The brand-string leaves of CPUID; nothing where the processor does not have them (the highest
// extended leaf is checked first) or is not an x86 processor.
std::optional<BrandRegisters> read_cpuid_brand_registers();

}  // namespace pyrelite
