#include "sysinfo/benchmark_environment.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

std::filesystem::path machine(const std::string& name) {
    return std::filesystem::path(PYRELITE_TEST_DATA_DIR) / "sysinfo" / name;
}

TEST(BenchmarkEnvironment, ReadsGovernorsAndLoadAverage) {
    const BenchmarkEnvironment desktop = read_benchmark_environment(machine("desktop-smt"), 16);
    EXPECT_EQ(desktop.governors, std::vector<std::string>{"powersave"});  // 16 processors, one governor
    ASSERT_TRUE(desktop.load_average.has_value());
    EXPECT_DOUBLE_EQ((*desktop.load_average)[0], 0.52);
    EXPECT_DOUBLE_EQ((*desktop.load_average)[2], 0.59);
    EXPECT_EQ(governors_text(desktop.governors), "powersave");
    EXPECT_EQ(load_average_text(desktop.load_average), "0.52, 0.58, 0.59");

    const BenchmarkEnvironment broken = read_benchmark_environment(machine("broken"), 4);
    EXPECT_TRUE(broken.governors.empty());  // its only governor file is empty
    EXPECT_FALSE(broken.load_average.has_value());
    EXPECT_EQ(governors_text(broken.governors), "N/A");
    EXPECT_EQ(load_average_text(broken.load_average), "N/A");
}

TEST(BenchmarkEnvironment, WarnsOnGovernorAndOnBusyMachine) {
    // A powersave governor on a quiet desktop.
    const auto desktop = environment_warnings(read_benchmark_environment(machine("desktop-smt"), 16));
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_NE(desktop[0].find("\"powersave\""), std::string::npos);

    // No frequency scaling, but a load of 3.10 on 3 logical processors.
    const auto vm = environment_warnings(read_benchmark_environment(machine("vm-no-cpufreq"), 3));
    ASSERT_EQ(vm.size(), 1u);
    EXPECT_NE(vm[0].find("busy"), std::string::npos);
    EXPECT_NE(vm[0].find("3.10"), std::string::npos);

    // The performance governor on an idle machine, and a machine that tells nothing.
    EXPECT_TRUE(environment_warnings(read_benchmark_environment(machine("hybrid-two-l2"), 20)).empty());
    EXPECT_TRUE(environment_warnings(read_benchmark_environment(machine("broken"), 4)).empty());
}

TEST(BenchmarkEnvironment, BusyThresholdIsHalfTheLogicalProcessors) {
    struct Case {
        double load;
        std::int32_t threads;
        bool busy;
    };
    const Case cases[] = {{0.99, 2, false}, {1.0, 2, true}, {3.9, 8, false}, {4.0, 8, true}, {5.0, 0, false}};
    for (const Case& c : cases) {
        BenchmarkEnvironment environment;
        environment.load_average = std::array<double, 3>{c.load, 0.0, 0.0};
        environment.logical_threads = c.threads;
        EXPECT_EQ(environment_warnings(environment).size(), c.busy ? 1u : 0u) << c.load << " on " << c.threads;
    }
}

TEST(BenchmarkEnvironment, MixedGovernorsWarnOnce) {
    BenchmarkEnvironment environment;
    environment.governors = {"performance", "schedutil", "powersave"};
    const auto warnings = environment_warnings(environment);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("schedutil"), std::string::npos);
    EXPECT_EQ(governors_text(environment.governors), "performance, schedutil, powersave");
}

}  // namespace
}  // namespace pyrelite
