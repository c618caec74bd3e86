// The processor's nominal clock.
#pragma once

#include <filesystem>

namespace pyrelite {

// The nominal clock in GHz: cpu0's cpufreq base_frequency (kHz) where the frequency driver reports
// one, else the first "cpu MHz" of /proc/cpuinfo. Either way it is taken in whole MHz times 0.001,
// so 3.6 GHz comes out as 3600 * 0.001. 0.0 when neither can be read.
double read_base_clock_ghz(const std::filesystem::path& root);

}  // namespace pyrelite
