// Samples the machine-wide CPU utilisation while a benchmark runs, for the utilisation graph.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "sysinfo/processor_times.h"

namespace pyrelite {

// Called once per frame with whether a run is in progress, and more often by the frame loop while it
// waits during a run: frames may be seconds apart, and the graph keeps its own clock. A run's start
// clears the history and primes the monitor with one reading of the processor times; from then on
// it takes a reading every half second and turns the difference to the previous one into a
// utilisation value, smoothed and kept in a ring of the last 300 values. When the run ends sampling
// stops, and the ring and the run's average stay readable until the next run starts.
class CpuUsageMonitor {
public:
    static constexpr int capacity = 300;
    static constexpr double sample_interval_seconds = 0.5;

    using TimesSource = std::function<std::optional<ProcessorTimes>()>;
    using Clock = std::function<double()>;  // seconds of a monotonic clock

    // Reads this machine's processor times and the steady clock.
    CpuUsageMonitor();
    // Reads the given sources, so that tests can drive the monitor without the system and without
    // waiting.
    CpuUsageMonitor(TimesSource read_times, Clock now_seconds);

    void update(bool run_in_progress);

    // Seconds until the next reading is due, for a caller that waits between frames: 0 while
    // priming, infinite while no run is sampled.
    double seconds_until_next_sample() const;

    // Smoothed values in percent; slot write_index() is where the next one goes, so once the ring
    // is full it is also the oldest value.
    const std::array<float, capacity>& ring() const { return ring_; }
    std::int32_t write_index() const { return write_index_; }
    std::int32_t filled() const { return filled_; }  // valid values, at most capacity
    bool active() const { return active_; }          // sampling the current run
    bool priming() const { return priming_; }        // the next reading only records the times
    float smoothed() const { return smoothed_; }     // the current value, in percent
    double sum() const { return sum_; }              // of the clamped, unsmoothed values
    std::int32_t sample_count() const { return sample_count_; }
    // The mean of the run's clamped, unsmoothed values; 0 before the first value.
    float average() const;

private:
    void start_run();
    void sample();
    void add_value(const ProcessorTimes& times);

    TimesSource read_times_;
    Clock now_seconds_;

    std::array<float, capacity> ring_{};
    std::int32_t write_index_ = 0;
    std::int32_t filled_ = 0;
    bool active_ = false;
    bool priming_ = true;
    float smoothed_ = 0.0f;
    std::uint64_t prev_idle_ = 0;
    std::uint64_t prev_kernel_ = 0;
    std::uint64_t prev_user_ = 0;
    double last_sample_time_ = 0.0;
    double sum_ = 0.0;
    std::int32_t sample_count_ = 0;
};

// The utilisation in percent between two readings: the share of the elapsed processor time that
// was not idle, clamped to [0, 100]; 0 when no time elapsed. Unsigned differences, as the counters
// only grow.
float utilisation_percent(const ProcessorTimes& previous, const ProcessorTimes& current);

}  // namespace pyrelite
