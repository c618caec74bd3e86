#include "sysinfo/processor_times.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(ProcessorTimes, AggregateLineIsSplitIntoIdleKernelAndUser) {
    //             user nice system idle iowait irq softirq steal guest guest_nice
    const auto times = parse_proc_stat("cpu  1000 20 300 5000 40 6 7 8 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\n");
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->idle, 5000u + 40);
    EXPECT_EQ(times->kernel, 300u + 6 + 7 + 5000 + 40);  // includes the idle time
    EXPECT_EQ(times->user, 1000u + 20);
}

TEST(ProcessorTimes, SevenFieldsAreEnough) {
    const auto times = parse_proc_stat("cpu 1 2 3 4 5 6 7");
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->kernel, 3u + 6 + 7 + 4 + 5);
}

TEST(ProcessorTimes, MalformedStatIsAFailedReading) {
    for (const char* text : {"", "cpu  12 34\n", "cpu0 1 2 3 4 5 6 7\n", "intr 1\ncpu 1 2 3 4 5 6 7\n",
                             "cpu 1 2 3 x 5 6 7\n", "cpu 1 2 3 -4 5 6 7\n", "cpu 1 2 3 4 5 6 7x\n"}) {
        EXPECT_FALSE(parse_proc_stat(text).has_value()) << text;
    }
}

TEST(ProcessorTimes, ReadsFromTheRoot) {
    const auto root = std::filesystem::path(PYRELITE_TEST_DATA_DIR) / "sysinfo/vm-no-cpufreq";
    const auto times = read_processor_times(root);
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->user, 3386u);
    EXPECT_EQ(times->idle, 69507u + 276);
    EXPECT_TRUE(read_processor_times("/").has_value());
}

}  // namespace
}  // namespace pyrelite
