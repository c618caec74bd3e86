// The processor's nominal clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pyrelite {

// What the kernel tells of cpu0's clock, each in whole MHz; absent where it tells nothing (or 0).
struct ClockFigures {
    std::optional<std::uint32_t> base_frequency;  // cpufreq/base_frequency: the nominal clock (intel_pstate)
    std::optional<std::uint32_t> cppc_nominal;    // acpi_cppc/nominal_freq: the nominal clock the firmware states
    std::optional<std::uint32_t> cpuinfo_mhz;     // the first "cpu MHz" of /proc/cpuinfo: the clock of the moment
    std::optional<std::uint32_t> max_frequency;   // cpufreq/cpuinfo_max_freq: on ARM boards the rated clock
};

ClockFigures read_clock_figures(const std::filesystem::path& root);

// The nominal clock in GHz: the first figure of base_frequency, cppc_nominal, cpuinfo_mhz and
// max_frequency that is known, in whole MHz times 0.001, so 3.6 GHz comes out as 3600 * 0.001. The
// nominal figures come first because "cpu MHz" is whatever the clock was at the moment the file was
// read, and the maximum last because on x86 it is the turbo clock. 0.0 when none is known.
double nominal_clock_ghz(const ClockFigures& figures);

// nominal_clock_ghz of the figures under `root`.
double read_base_clock_ghz(const std::filesystem::path& root);

}  // namespace pyrelite
