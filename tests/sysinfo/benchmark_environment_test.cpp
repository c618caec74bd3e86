#include "sysinfo/benchmark_environment.h"

#include <gtest/gtest.h>

#include "support/test_data.h"

namespace pyrelite {
namespace {

TEST(BenchmarkEnvironment, ReadsGovernorsAndLoadAverage) {
    const BenchmarkEnvironment desktop = read_benchmark_environment(testing::sample_machine("desktop-smt"), 16);
    EXPECT_EQ(desktop.governors, std::vector<std::string>{"powersave"});  // 16 processors, one governor
    ASSERT_TRUE(desktop.load_average.has_value());
    EXPECT_DOUBLE_EQ((*desktop.load_average)[0], 0.52);
    EXPECT_DOUBLE_EQ((*desktop.load_average)[2], 0.59);
    EXPECT_EQ(governors_text(desktop.governors), "powersave");
    EXPECT_EQ(load_average_text(desktop.load_average), "0.52, 0.58, 0.59");

    const BenchmarkEnvironment broken = read_benchmark_environment(testing::sample_machine("broken"), 4);
    EXPECT_TRUE(broken.governors.empty());  // its only governor file is empty
    EXPECT_FALSE(broken.load_average.has_value());
    EXPECT_EQ(governors_text(broken.governors), "N/A");
    EXPECT_EQ(load_average_text(broken.load_average), "N/A");
}

TEST(BenchmarkEnvironment, WarnsOnGovernorButNotOnTheLoadAverage) {
    // A powersave governor on a quiet desktop.
    const auto desktop = environment_warnings(read_benchmark_environment(testing::sample_machine("desktop-smt"), 16));
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_NE(desktop[0].find("\"powersave\""), std::string::npos);
    EXPECT_NE(desktop[0].find("scores vary"), std::string::npos);

    // A load average of 3.10 on 3 logical processors: it counts this program's own run that has just
    // finished as much as other work, so it is no sign of a busy machine.
    const BenchmarkEnvironment vm = read_benchmark_environment(testing::sample_machine("vm-no-cpufreq"), 3);
    ASSERT_TRUE(vm.load_average.has_value());
    EXPECT_TRUE(environment_warnings(vm).empty());

    // The performance governor on an idle machine, and a machine that tells nothing.
    EXPECT_TRUE(environment_warnings(read_benchmark_environment(testing::sample_machine("hybrid-two-l2"), 20)).empty());
    EXPECT_TRUE(environment_warnings(read_benchmark_environment(testing::sample_machine("broken"), 4)).empty());
}

TEST(BenchmarkEnvironment, BusyWhenOtherProgramsUseHalfTheMachine) {
    struct Case {
        std::optional<double> share;
        bool busy;
    };
    const Case cases[] = {{0.49, false}, {0.5, true}, {1.0, true}, {0.0, false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        BenchmarkEnvironment environment;
        environment.logical_threads = 2;
        environment.others_busy_share = c.share;
        EXPECT_EQ(environment_warnings(environment).size(), c.busy ? 1u : 0u) << c.share.value_or(-1);
    }
}

// A run that earns no score (a custom image, a spot check) is never said to have one, nor a test.
TEST(BenchmarkEnvironment, OnlyAScoredRunIsToldOfItsScore) {
    BenchmarkEnvironment environment;
    environment.logical_threads = 2;
    environment.governors = {"powersave"};
    environment.others_busy_share = 0.63;
    const auto scored = environment_warnings(environment, WarnedOf::scored_run);
    ASSERT_EQ(scored.size(), 2u);
    EXPECT_NE(scored[1].find("other programs used 63 % of its 2 logical processors"), std::string::npos) << scored[1];
    EXPECT_NE(scored[1].find("the score will be lower"), std::string::npos) << scored[1];
    for (const std::string& warning : environment_warnings(environment, WarnedOf::timed_run)) {
        EXPECT_EQ(warning.find("score"), std::string::npos) << warning;
    }
    EXPECT_EQ(environment_warnings(environment, WarnedOf::timed_run).size(), 2u);
    // A stability test has neither a score nor a time to lose: its rate and its load.
    for (const std::string& warning : environment_warnings(environment, WarnedOf::stability_test)) {
        EXPECT_EQ(warning.find("score"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("longer"), std::string::npos) << warning;
        EXPECT_NE(warning.find("rate"), std::string::npos) << warning;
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
