#include "platform/cpuid.h"

#include <cpuid.h>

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

}  // namespace pyrelite
