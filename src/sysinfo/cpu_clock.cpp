/*
 * Gathers up to four clock readings for the first processor and picks one as the nominal clock in
 * GHz. Each source is read independently and brought to whole MHz, so a missing or unusable file
 * only empties its own figure. The choice is made afterwards from the figures alone, which lets it
 * be applied to figures that come from elsewhere.
 */
#include "sysinfo/cpu_clock.h"

#include <algorithm>
#include <limits>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// A number written by a sysfs file, divided by `divisor` to give whole MHz; nothing for 0.
std::optional<std::uint32_t> sysfs_mhz(const std::filesystem::path& path, std::uint64_t divisor) {
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    const auto value = leading_unsigned(trim_blanks(*text));
    // Tested after the division, so a value below one whole MHz, such as 999 kHz with divisor
    // 1000, also counts as unknown.
    if (!value || *value / divisor == 0) return std::nullopt;
    // The minimum is taken in 64 bits before narrowing, so an oversized value saturates instead of
    // wrapping.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(*value / divisor, std::numeric_limits<std::uint32_t>::max()));
}

// "cpu MHz : 2096.006" gives 2096: the fraction is dropped, as the clock is kept in whole MHz.
std::optional<std::uint32_t> cpuinfo_mhz(const std::filesystem::path& root) {
    const auto text = read_text_file(root / "proc/cpuinfo");
    if (!text) return std::nullopt;
    const auto value = value_of_key(*text, "cpu MHz");
    if (!value) return std::nullopt;
    const auto mhz = leading_unsigned(*value);
    // An oversized value is refused here, whereas sysfs_mhz caps it.
    if (!mhz || *mhz == 0 || *mhz > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*mhz);
}

}  // namespace

ClockFigures read_clock_figures(const std::filesystem::path& root) {
    const auto cpu0 = root / "sys/devices/system/cpu/cpu0";
    ClockFigures figures;
    figures.base_frequency = sysfs_mhz(cpu0 / "cpufreq/base_frequency", 1000);  // kHz
    figures.cppc_nominal = sysfs_mhz(cpu0 / "acpi_cppc/nominal_freq", 1);       // MHz
    figures.cpuinfo_mhz = cpuinfo_mhz(root);
    figures.max_frequency = sysfs_mhz(cpu0 / "cpufreq/cpuinfo_max_freq", 1000);  // kHz
    return figures;
}

double nominal_clock_ghz(const ClockFigures& figures) {
    // The order of this list is the order of preference. With no base_frequency, a cppc_nominal of
    // 3600 and a max_frequency of 5000, the result is 3.6.
    for (const auto& mhz : {figures.base_frequency, figures.cppc_nominal, figures.cpuinfo_mhz, figures.max_frequency}) {
        if (mhz) return static_cast<double>(*mhz) * 0.001;
    }
    return 0.0;
}

double read_base_clock_ghz(const std::filesystem::path& root) {
    return nominal_clock_ghz(read_clock_figures(root));
}

}  // namespace pyrelite
