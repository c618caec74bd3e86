#include "sysinfo/cpu_brand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace pyrelite {
namespace {

// The registers that hold `text` (at most 48 bytes), NUL-padded, as the processor fills them.
BrandRegisters registers_holding(const std::string& text) {
    BrandRegisters registers{};
    std::memcpy(registers.data(), text.data(), std::min(text.size(), sizeof registers));
    return registers;
}

TEST(CpuBrand, TextEndsAtTheFirstNul) {
    EXPECT_EQ(brand_string_from_registers(registers_holding("AMD Ryzen 9 7950X 16-Core Processor")),
              "AMD Ryzen 9 7950X 16-Core Processor");
    EXPECT_EQ(brand_string_from_registers(registers_holding("")), "");
}

TEST(CpuBrand, FortyEightCharactersWithoutNulAreTakenWhole) {
    const std::string full(48, 'x');
    EXPECT_EQ(brand_string_from_registers(registers_holding(full)), full);
}

TEST(CpuBrand, RegistersAreLaidOutInLeafThenRegisterOrder) {
    BrandRegisters registers{};
    registers[0] = 0x65746e49;  // "Inte" in EAX of the first leaf
    registers[1] = 0x2952286c;  // "l(R)" in EBX
    EXPECT_EQ(brand_string_from_registers(registers), "Intel(R)");
}

TEST(CpuBrand, OnlyLeadingSpacesAreRemoved) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"       Intel(R) Xeon(R) CPU", "Intel(R) Xeon(R) CPU"},
        {"AMD EPYC    ", "AMD EPYC    "},
        {"  both  ", "both  "},
        {"\tTab", "\tTab"},  // only the space character
        {"", ""},
        {"    ", "    "},  // nothing but spaces: taken unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(without_leading_spaces(c.name), c.expected) << '"' << c.name << '"';
}

#if defined(__x86_64__)
TEST(CpuBrand, EveryX86_64ProcessorHasABrandString) {
    const auto brand = read_cpuid_brand();
    ASSERT_TRUE(brand.has_value());
    EXPECT_FALSE(without_leading_spaces(*brand).empty());
    EXPECT_LE(brand->size(), 48u);
}
#endif

}  // namespace
}  // namespace pyrelite
