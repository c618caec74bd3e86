// The processor's brand string, as the processor itself reports it through CPUID.
#pragma once

#include <optional>
#include <string>

#include "platform/cpuid.h"

namespace pyrelite {

// The brand text held by the registers: the bytes up to the first NUL, all 48 when there is none.
std::string brand_string_from_registers(const BrandRegisters& registers);

// `name` with its leading spaces removed, for the brand strings that are right-aligned in their 48
// bytes. Trailing spaces stay, and a name made only of spaces is returned unchanged.
std::string without_leading_spaces(const std::string& name);

// The brand string read with CPUID, or nothing where the processor has no brand-string leaves (or
// is not an x86 processor).
std::optional<std::string> read_cpuid_brand();

}  // namespace pyrelite
