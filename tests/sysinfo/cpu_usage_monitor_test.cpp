#include "sysinfo/cpu_usage_monitor.h"

#include <gtest/gtest.h>

#include <memory>

namespace pyrelite {
namespace {

// Processor times and a clock that the test advances by hand. Each reading adds `busy` and `idle`
// ticks to the counters, so that the next difference shows that load.
struct FakeMachine {
    ProcessorTimes times;
    std::uint64_t busy_per_reading = 100;
    std::uint64_t idle_per_reading = 0;
    bool fail = false;
    double now = 1000.0;
    int readings = 0;

    std::optional<ProcessorTimes> read() {
        ++readings;
        if (fail) return std::nullopt;
        times.user += busy_per_reading;
        times.idle += idle_per_reading;
        times.kernel += idle_per_reading;  // the kernel time includes the idle time
        return times;
    }
};

struct MonitorTest : ::testing::Test {
    std::shared_ptr<FakeMachine> machine = std::make_shared<FakeMachine>();
    CpuUsageMonitor monitor{[m = machine] { return m->read(); }, [m = machine] { return m->now; }};

    // One frame half a second after the previous one.
    void next_sample(bool running = true) {
        machine->now += 0.5;
        monitor.update(running);
    }
};

TEST_F(MonitorTest, FirstValuesRiseFromZeroUnderConstantFullLoad) {
    monitor.update(true);  // priming: records the times only
    EXPECT_EQ(monitor.filled(), 0);
    EXPECT_TRUE(monitor.active());
    EXPECT_FALSE(monitor.priming());

    next_sample();
    EXPECT_EQ(monitor.filled(), 1);
    EXPECT_FLOAT_EQ(monitor.smoothed(), 15.0f);
    EXPECT_FLOAT_EQ(monitor.ring()[0], 15.0f);

    next_sample();  // closes 15 % of the remaining gap
    EXPECT_FLOAT_EQ(monitor.smoothed(), 15.0f + 0.15f * 85.0f);
    EXPECT_EQ(monitor.write_index(), 2);
    // The average counts the unsmoothed values: 100 % although the curve is still far below.
    EXPECT_FLOAT_EQ(monitor.average(), 100.0f);
}

TEST_F(MonitorTest, HalfBusyGivesFiftyPercentInTheAverage) {
    machine->busy_per_reading = 50;
    machine->idle_per_reading = 50;
    monitor.update(true);
    for (int i = 0; i < 4; ++i) next_sample();
    EXPECT_FLOAT_EQ(monitor.average(), 50.0f);
    EXPECT_EQ(monitor.sample_count(), 4);
}

TEST_F(MonitorTest, NoElapsedProcessorTimeGivesZero) {
    monitor.update(true);
    machine->busy_per_reading = 0;
    next_sample();
    EXPECT_EQ(monitor.filled(), 1);
    EXPECT_FLOAT_EQ(monitor.smoothed(), 0.0f);
    EXPECT_EQ(monitor.sample_count(), 1);
}

TEST(CpuUtilisation, ValuesAreClampedToZeroAndOneHundred) {
    const ProcessorTimes start{1000, 2000, 3000};
    // Idle counted more than the elapsed time (iowait can run backwards): the busy share wraps
    // around in unsigned arithmetic and must come out as 100, not as garbage above it.
    EXPECT_FLOAT_EQ(utilisation_percent(start, {1100, 2050, 3000}), 100.0f);
    EXPECT_FLOAT_EQ(utilisation_percent(start, {1000, 2000, 3100}), 100.0f);
    EXPECT_FLOAT_EQ(utilisation_percent(start, {1100, 2100, 3000}), 0.0f);
    EXPECT_FLOAT_EQ(utilisation_percent(start, {1025, 2050, 3050}), 75.0f);
    EXPECT_FLOAT_EQ(utilisation_percent(start, start), 0.0f);
}

TEST_F(MonitorTest, AverageIsOfClampedValues) {
    machine->times = {1000, 1000, 0};
    monitor.update(true);
    // 10 ticks elapse while the idle count runs 50 backwards: unclamped that reading is 600 %.
    machine->busy_per_reading = 0;
    machine->times.kernel += 10;
    machine->times.idle -= 50;
    next_sample();
    machine->idle_per_reading = 100;  // then a fully idle reading
    next_sample();
    EXPECT_EQ(monitor.sample_count(), 2);
    EXPECT_DOUBLE_EQ(monitor.sum(), 100.0);
    EXPECT_FLOAT_EQ(monitor.average(), 50.0f);
}

TEST_F(MonitorTest, ReadsAtMostEveryHalfSecond) {
    monitor.update(true);
    EXPECT_EQ(machine->readings, 1);
    machine->now += 0.25;
    monitor.update(true);
    machine->now += 0.24;
    monitor.update(true);
    EXPECT_EQ(machine->readings, 1);
    EXPECT_EQ(monitor.filled(), 0);
    machine->now += 0.01;  // exactly 0.5 s after the priming reading
    monitor.update(true);
    EXPECT_EQ(machine->readings, 2);
    EXPECT_EQ(monitor.filled(), 1);
}

TEST_F(MonitorTest, FailedReadChangesNothingElse) {
    monitor.update(true);
    next_sample();
    const auto ring_before = monitor.ring();
    const float smoothed_before = monitor.smoothed();

    machine->fail = true;
    next_sample();
    EXPECT_EQ(monitor.filled(), 1);
    EXPECT_EQ(monitor.write_index(), 1);
    EXPECT_EQ(monitor.sample_count(), 1);
    EXPECT_EQ(monitor.smoothed(), smoothed_before);
    EXPECT_EQ(monitor.ring(), ring_before);

    // The attempt still counts for the interval: no retry until another half second has passed.
    machine->fail = false;
    machine->now += 0.1;
    monitor.update(true);
    EXPECT_EQ(monitor.filled(), 1);
    machine->now += 0.4;
    monitor.update(true);
    EXPECT_EQ(monitor.filled(), 2);
}

TEST_F(MonitorTest, FailedPrimingIsRetriedOnTheNextCall) {
    machine->fail = true;
    monitor.update(true);
    EXPECT_TRUE(monitor.priming());
    machine->fail = false;
    monitor.update(true);  // same instant: a priming monitor does not wait for the interval
    EXPECT_FALSE(monitor.priming());
    EXPECT_EQ(monitor.filled(), 0);
}

TEST_F(MonitorTest, RingWrapsAfterThreeHundredValues) {
    monitor.update(true);
    for (int i = 0; i < CpuUsageMonitor::capacity; ++i) next_sample();
    EXPECT_EQ(monitor.filled(), 300);
    EXPECT_EQ(monitor.write_index(), 0);
    const float oldest_kept = monitor.ring()[1];

    machine->busy_per_reading = 0;
    machine->idle_per_reading = 100;
    next_sample();
    EXPECT_EQ(monitor.filled(), 300);
    EXPECT_EQ(monitor.write_index(), 1);
    EXPECT_LT(monitor.ring()[0], monitor.ring()[299]);  // the newest value replaced the oldest
    EXPECT_EQ(monitor.ring()[1], oldest_kept);         // now the oldest
    EXPECT_EQ(monitor.sample_count(), 301);
}

TEST_F(MonitorTest, EndOfRunFreezesAndNextRunClears) {
    monitor.update(true);
    next_sample();
    next_sample();
    next_sample(false);  // the run ended
    EXPECT_FALSE(monitor.active());
    EXPECT_EQ(monitor.filled(), 2);
    const int readings = machine->readings;
    next_sample(false);
    next_sample(false);
    EXPECT_EQ(machine->readings, readings);  // no sampling between runs
    EXPECT_EQ(monitor.filled(), 2);
    EXPECT_FLOAT_EQ(monitor.average(), 100.0f);

    next_sample(true);  // the next run: history cleared, priming again
    EXPECT_TRUE(monitor.active());
    EXPECT_EQ(monitor.filled(), 0);
    EXPECT_EQ(monitor.write_index(), 0);
    EXPECT_EQ(monitor.sample_count(), 0);
    EXPECT_EQ(monitor.sum(), 0.0);
    EXPECT_EQ(monitor.smoothed(), 0.0f);
    EXPECT_EQ(monitor.ring()[0], 0.0f);
    EXPECT_EQ(machine->readings, readings + 1);

    // The priming reading replaced the times of the last run, so the idle gap between the runs
    // does not leak into the first value.
    next_sample(true);
    EXPECT_FLOAT_EQ(monitor.smoothed(), 15.0f);
    EXPECT_FLOAT_EQ(monitor.average(), 100.0f);  // of this run's one value only
}

TEST(CpuUsageMonitorDefaults, NothingBeforeTheFirstRun) {
    int readings = 0;
    CpuUsageMonitor monitor([&] { ++readings; return std::optional<ProcessorTimes>{}; }, [] { return 0.0; });
    monitor.update(false);
    EXPECT_FALSE(monitor.active());
    EXPECT_TRUE(monitor.priming());
    EXPECT_EQ(monitor.filled(), 0);
    EXPECT_EQ(monitor.average(), 0.0f);
    EXPECT_EQ(readings, 0);
}

}  // namespace
}  // namespace pyrelite
