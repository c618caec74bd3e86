#include "sysinfo/cpu_clock.h"

#include <gtest/gtest.h>

#include "support/test_data.h"

namespace pyrelite {
namespace {

TEST(CpuClock, NominalFiguresComeBeforeTheMomentaryAndTheMaximum) {
    struct Case {
        ClockFigures figures;
        double ghz;
    };
    const Case cases[] = {
        {{3600, 3700, 4700, 5000}, 3600 * 0.001},                     // intel_pstate's base frequency first
        {{std::nullopt, 2450, 3092, 3529}, 2450 * 0.001},             // then the firmware's nominal clock
        {{std::nullopt, std::nullopt, 2096, std::nullopt}, 2096 * 0.001},  // a virtual machine: the clock of the moment
        {{std::nullopt, std::nullopt, 1400, 1800}, 1400 * 0.001},
        {{std::nullopt, std::nullopt, std::nullopt, 1800}, 1800 * 0.001},  // an ARM board: its rated clock
        {{}, 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(nominal_clock_ghz(c.figures), c.ghz) << c.ghz;
}

// Each file in its own unit: base_frequency and cpuinfo_max_freq in kHz, nominal_freq in MHz.
TEST(CpuClock, ReadsEachFigureInItsUnit) {
    const auto data = testing::test_data_dir() / "sysinfo";
    const ClockFigures desktop = read_clock_figures(data / "desktop-smt");
    EXPECT_EQ(desktop.base_frequency, 3600u);
    EXPECT_EQ(desktop.cpuinfo_mhz, 4700u);  // "4700.031": whole MHz

    const ClockFigures server = read_clock_figures(data / "arm-server");
    EXPECT_EQ(server.base_frequency, std::nullopt);
    EXPECT_EQ(server.cppc_nominal, 2800u);
    EXPECT_EQ(server.cpuinfo_mhz, std::nullopt);  // arm64 kernels print no clock there
    EXPECT_EQ(server.max_frequency, 3000u);

    EXPECT_EQ(read_clock_figures(data / "arm-board").max_frequency, 1800u);
}

}  // namespace
}  // namespace pyrelite
