#include "platform/cpuid.h"

namespace pyrelite {

// Processors other than x86 have no CPUID instruction; their name comes from elsewhere.
std::optional<BrandRegisters> read_cpuid_brand_registers() { return std::nullopt; }

std::optional<HypervisorLeaves> read_cpuid_hypervisor() { return std::nullopt; }

}  // namespace pyrelite
