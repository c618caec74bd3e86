/*
 * Takes one snapshot of the processor's mean clock and its highest temperature from sysfs. The two
 * figures are gathered separately and either may be empty without affecting the other. Nothing is
 * kept between calls, so each call walks the directories again.
 */
#include "sysinfo/cpu_sensors.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "sysinfo/cpu_topology.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

std::optional<double> average_clock_mhz(const std::filesystem::path& root) {
    double sum_khz = 0.0;
    int count = 0;
    for (const int number : cpu_numbers(root)) {
        const auto text = read_text_file(root / "sys/devices/system/cpu" / ("cpu" + std::to_string(number)) /
                                         "cpufreq/scaling_cur_freq");
        if (!text) continue;
        const auto khz = leading_unsigned(trim_blanks(*text));
        // A processor without a usable reading is left out of both the sum and the count, so it
        // does not pull the average down.
        if (!khz || *khz == 0) continue;
        sum_khz += static_cast<double>(*khz);
        ++count;
    }
    if (count == 0) return std::nullopt;
    // The sum is in kHz: readings of 3000000 and 2000000 give 2500000 / 1000 = 2500 MHz. The test
    // above keeps the count from being zero.
    return sum_khz / count / 1000.0;
}

// The drivers of processor temperature sensors: Intel's, AMD's (two drivers), and the thermal zone
// of the processor on many ARM boards.
bool is_processor_sensor(std::string_view name) {
    // The substring test accepts names such as "cpu_thermal"; the three driver names must match in
    // full.
    return name == "coretemp" || name == "k10temp" || name == "zenpower" || name.find("cpu") != std::string_view::npos;
}

std::optional<double> hottest_celsius(const std::filesystem::path& root) {
    std::optional<double> hottest;
    std::error_code error;
    for (const auto& device : std::filesystem::directory_iterator(root / "sys/class/hwmon", error)) {
        const auto name = read_text_file(device.path() / "name");
        if (!name || !is_processor_sensor(trim_blanks(*name))) continue;
        std::error_code inner_error;
        for (const auto& file : std::filesystem::directory_iterator(device.path(), inner_error)) {
            const std::string file_name = file.path().filename().string();
            // Takes temp1_input but not temp1_max or fan1_input, so limits and other kinds of
            // sensor stay out of the maximum.
            if (file_name.rfind("temp", 0) != 0 || !file_name.ends_with("_input")) continue;
            const auto text = read_text_file(file.path());
            if (!text) continue;
            const auto millidegrees = leading_unsigned(trim_blanks(*text));
            if (!millidegrees) continue;
            const double celsius = static_cast<double>(*millidegrees) / 1000.0;
            // The first reading is compared with itself, so no starting value such as 0 can enter
            // the result. 45500 and then 61000 millidegrees give 61.0.
            hottest = std::max(hottest.value_or(celsius), celsius);
        }
    }
    return hottest;
}

}  // namespace

CpuSensors read_cpu_sensors(const std::filesystem::path& root) {
    // Both members have the same type, so the order here must follow the struct; swapped arguments
    // would still compile.
    return CpuSensors{average_clock_mhz(root), hottest_celsius(root)};
}

}  // namespace pyrelite
