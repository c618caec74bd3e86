#include "sysinfo/cpu_brand.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace pyrelite {

std::string brand_string_from_registers(const BrandRegisters& registers) {
    char text[sizeof registers + 1] = {};
    std::memcpy(text, registers.data(), sizeof registers);  // little-endian: register bytes in order
    return std::string(text);  // stops at the first NUL; the extra zero byte ends a full string
}

std::string without_leading_spaces(const std::string& name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return name;
    return name.substr(first);
}

std::optional<std::string> read_cpuid_brand() {
#if defined(__x86_64__) || defined(__i386__)
    BrandRegisters registers{};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned* out = &registers[leaf * 4];
        // __get_cpuid checks the highest extended leaf first and fails when the brand leaves are
        // beyond it, rather than returning whatever an unsupported leaf happens to hold.
        if (__get_cpuid(0x80000002u + leaf, &out[0], &out[1], &out[2], &out[3]) == 0) {
            return std::nullopt;
        }
    }
    return brand_string_from_registers(registers);
#else
    return std::nullopt;
#endif
}

}  // namespace pyrelite
