// The processor's clock and temperature while it works, where the system exposes them. A stability
// test shows them beside its tile rate: a rate that falls while the temperature climbs is throttling.
#pragma once

#include <filesystem>
#include <optional>

namespace pyrelite {

struct CpuSensors {
    std::optional<double> average_clock_mhz;  // the current clock, averaged over the logical processors
    std::optional<double> hottest_celsius;    // the hottest of the processor's temperature sensors

    bool operator==(const CpuSensors&) const = default;
};

// Reads a Linux tree under `root`: each processor's cpufreq/scaling_cur_freq, and the temperature
// inputs of the hwmon devices that belong to the processor (coretemp, k10temp, zenpower, cpu_thermal
// and the like). A figure the tree does not hold stays empty; nothing is estimated.
CpuSensors read_cpu_sensors(const std::filesystem::path& root);

// This machine's: read_cpu_sensors of "/" on Linux; nothing on Windows, which exposes neither figure
// without a driver of its own.
CpuSensors read_cpu_sensors();

}  // namespace pyrelite
