#include "sysinfo/processor_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/test_data.h"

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
    const auto root = testing::test_data_dir() / "sysinfo/vm-no-cpufreq";
    const auto times = read_processor_times(root);
    ASSERT_TRUE(times.has_value());
    EXPECT_EQ(times->user, 3386u);
    EXPECT_EQ(times->idle, 69507u + 276);
    EXPECT_TRUE(read_processor_times("/").has_value());
}

// The share other programs used: the busy share of the machine's counters less this process's
// processor time against the window's (wall time x processors).
TEST(ProcessorTimes, OthersBusyShareLeavesThisProcessOut) {
    struct Case {
        std::uint64_t idle, busy;  // deltas of the machine's counters over the window (kernel includes idle)
        double own_seconds, wall_seconds;
        std::int32_t processors;
        std::optional<double> share;
    };
    const Case cases[] = {
        {100, 0, 0.0, 0.5, 2, 0.0},     // idle machine
        {50, 50, 0.0, 0.5, 2, 0.5},     // one of two processors busy with another program
        {50, 50, 0.5, 0.5, 2, 0.0},     // the busy one was this process
        {0, 100, 0.25, 0.5, 2, 0.75},   // fully busy, a quarter of it this process
        {90, 10, 0.5, 0.5, 2, 0.0},     // this process's time measured a little above the counters'
        {0, 0, 0.0, 0.5, 2, std::nullopt},   // the counters did not move
        {50, 50, 0.0, 0.0, 2, std::nullopt}, // no wall time
    };
    for (const Case& c : cases) {
        const ProcessorTimes before{1000, 5000, 3000};
        const ProcessorTimes after{before.idle + c.idle, before.kernel + c.idle + c.busy / 2, before.user + c.busy - c.busy / 2};
        const auto share = others_busy_share(before, after, c.own_seconds, c.wall_seconds, c.processors);
        ASSERT_EQ(share.has_value(), c.share.has_value()) << c.idle << " idle, " << c.busy << " busy";
        if (share) {
            EXPECT_NEAR(*share, *c.share, 1e-9) << c.idle << " idle, " << c.busy << " busy";
        }
    }
}

// The meter waits out its window, and on an idle or busy machine alike gives a share from 0 to 1.
TEST(ProcessorTimes, OthersLoadMeterMeasuresOverItsWindow) {
    const double start = monotonic_seconds();
    const OthersLoadMeter meter;
    const auto share = meter.share(0.2, 2);
    EXPECT_GE(monotonic_seconds() - start, 0.2);
    ASSERT_TRUE(share.has_value());
    EXPECT_GE(*share, 0.0);
    EXPECT_LE(*share, 1.0);
}

// The watch has a share once its first window has passed, and stops at once, mid-window.
TEST(ProcessorTimes, OthersLoadWatchKeepsTheLatestWindowsShare) {
    std::optional<double> share;
    {
        const OthersLoadWatch watch(0.1, 2);
        for (int i = 0; i < 500 && !share; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            share = watch.latest_share();
        }
    }
    ASSERT_TRUE(share.has_value()) << "no window measured in 5 s";
    EXPECT_GE(*share, 0.0);
    EXPECT_LE(*share, 1.0);
    const double start = monotonic_seconds();
    { const OthersLoadWatch watch(3600.0, 2); }
    EXPECT_LT(monotonic_seconds() - start, 60.0) << "the watch waited out its window before it stopped";
}

}  // namespace
}  // namespace pyrelite
