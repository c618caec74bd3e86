#include "sysinfo/cpu_clock.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

std::optional<std::uint32_t> base_frequency_mhz(const std::filesystem::path& root) {
    const auto text = read_text_file(root / "sys/devices/system/cpu/cpu0/cpufreq/base_frequency");
    if (!text) return std::nullopt;
    const auto khz = leading_unsigned(trim_blanks(*text));
    if (!khz || *khz == 0) return std::nullopt;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*khz / 1000, std::numeric_limits<std::uint32_t>::max()));
}

// "cpu MHz : 2096.006" gives 2096: the fraction is dropped, as the clock is kept in whole MHz.
std::optional<std::uint32_t> cpuinfo_mhz(const std::filesystem::path& root) {
    const auto text = read_text_file(root / "proc/cpuinfo");
    if (!text) return std::nullopt;
    const auto value = value_of_key(*text, "cpu MHz");
    if (!value) return std::nullopt;
    const auto mhz = leading_unsigned(*value);
    if (!mhz || *mhz > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*mhz);
}

}  // namespace

double read_base_clock_ghz(const std::filesystem::path& root) {
    auto mhz = base_frequency_mhz(root);
    if (!mhz) mhz = cpuinfo_mhz(root);
    if (!mhz) return 0.0;
    return static_cast<double>(*mhz) * 0.001;
}

}  // namespace pyrelite
