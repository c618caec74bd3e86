#include "sysinfo/cpu_sensors.h"

#include <gtest/gtest.h>

#include "support/test_data.h"

namespace pyrelite {
namespace {

TEST(CpuSensors, AveragesTheClocksAndTakesTheHottestProcessorSensorOnly) {
    // Three processors report a clock (cpu3 has no cpufreq); coretemp's inputs are the processor's,
    // while acpitz and nvme (hotter) are not; a thresholds file and an unreadable input are skipped.
    const CpuSensors laptop = read_cpu_sensors(testing::sample_machine("sensors-busy-laptop"));
    ASSERT_TRUE(laptop.average_clock_mhz.has_value());
    EXPECT_DOUBLE_EQ(*laptop.average_clock_mhz, 2600.0);
    ASSERT_TRUE(laptop.hottest_celsius.has_value());
    EXPECT_DOUBLE_EQ(*laptop.hottest_celsius, 78.5);
}

TEST(CpuSensors, NothingWhereTheSystemExposesNothing) {
    for (const char* name : {"vm-no-cpufreq", "no-such-machine"}) {
        const CpuSensors sensors = read_cpu_sensors(testing::sample_machine(name));
        EXPECT_FALSE(sensors.average_clock_mhz.has_value()) << name;
        EXPECT_FALSE(sensors.hottest_celsius.has_value()) << name;
    }
}

}  // namespace
}  // namespace pyrelite
