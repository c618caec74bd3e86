#include "sysinfo/cpu_brand.h"

#include <cstring>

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
    const std::optional<BrandRegisters> registers = read_cpuid_brand_registers();
    if (!registers) return std::nullopt;
    return brand_string_from_registers(*registers);
}

}  // namespace pyrelite
