// Machine-wide processor times, the raw material of the utilisation graph.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace pyrelite {

// Cumulative times over all processors since boot, in the system's unit (clock ticks on Linux).
// Only differences between two readings matter, and only their ratios, so the unit is never
// converted.
struct ProcessorTimes {
    std::uint64_t idle = 0;    // idle and waiting for I/O
    std::uint64_t kernel = 0;  // system, interrupts and soft interrupts, and the idle time as well
    std::uint64_t user = 0;    // user and niced user
};

// The times of the aggregate "cpu" line of /proc/stat; nothing when the line is missing or has
// fewer than the seven fields user, nice, system, idle, iowait, irq, softirq.
std::optional<ProcessorTimes> parse_proc_stat(std::string_view text);

// parse_proc_stat of `root`/proc/stat.
std::optional<ProcessorTimes> read_processor_times(const std::filesystem::path& root);

// This machine's times: /proc/stat on Linux, GetSystemTimes on Windows (in 100 ns units there).
std::optional<ProcessorTimes> read_machine_processor_times();

// Seconds of a monotonic clock with an arbitrary start.
double monotonic_seconds();

// The share of the whole machine's processor time, from 0 to 1, that other programs used between
// two readings of the machine's times `wall_seconds` apart, while this process used `own_seconds`
// of processor time. Nothing when no time elapsed between the readings.
std::optional<double> others_busy_share(const ProcessorTimes& before, const ProcessorTimes& after,
                                        double own_seconds, double wall_seconds,
                                        std::int32_t logical_processors);

// How busy other programs keep the machine, measured over a short window: the readings are taken
// at construction, and share() takes the second ones once `window_seconds` have passed since (waiting
// for the rest of the window if need be), so that other work of this process can fill the window.
// Unlike the load average, this leaves out this process and whatever ran before the window, such as
// a benchmark run that has just finished.
class OthersLoadMeter {
public:
    OthersLoadMeter();
    std::optional<double> share(double window_seconds, std::int32_t logical_processors) const;

private:
    std::optional<ProcessorTimes> machine_;
    std::optional<double> own_seconds_;
    double started_at_;
};

// OthersLoadMeter window after window on a thread of its own, for a program that cannot wait half a
// second before a run (the window, which must keep drawing): the share of the latest whole window is
// at hand the moment the run starts, and it was measured before the run, as the runner measures it.
class OthersLoadWatch {
public:
    OthersLoadWatch(double window_seconds, std::int32_t logical_processors);
    ~OthersLoadWatch();  // stops the thread, without waiting for the window in progress
    OthersLoadWatch(const OthersLoadWatch&) = delete;
    OthersLoadWatch& operator=(const OthersLoadWatch&) = delete;

    // The share of the latest whole window; nothing before the first has passed, or where the
    // machine's times cannot be read.
    std::optional<double> latest_share() const;

private:
    void measure(std::stop_token stop);

    double window_seconds_;
    std::int32_t logical_processors_;
    mutable std::mutex mutex_;
    std::condition_variable_any window_passed_;  // never notified: waited on until the window passes or a stop
    std::optional<double> latest_;               // guarded by mutex_
    std::jthread thread_;                        // last: it uses the members above
};

}  // namespace pyrelite
