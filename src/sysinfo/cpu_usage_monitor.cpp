#include "sysinfo/cpu_usage_monitor.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pyrelite {
namespace {

// Weight of a new value against the running smoothed value: damps the jitter of half-second
// readings while still following a change within a few seconds.
constexpr float new_value_weight = 0.15f;
constexpr float previous_value_weight = 0.85f;

}  // namespace

float utilisation_percent(const ProcessorTimes& previous, const ProcessorTimes& current) {
    const std::uint64_t total = (current.kernel - previous.kernel) + (current.user - previous.user);
    if (total == 0) return 0.0f;
    const std::uint64_t busy = total - (current.idle - previous.idle);
    const float util = static_cast<float>(busy) / static_cast<float>(total) * 100.0f;
    return std::max(util >= 100.0f ? 100.0f : util, 0.0f);
}

CpuUsageMonitor::CpuUsageMonitor()
    : CpuUsageMonitor(read_machine_processor_times, monotonic_seconds) {}

CpuUsageMonitor::CpuUsageMonitor(TimesSource read_times, Clock now_seconds)
    : read_times_(std::move(read_times)), now_seconds_(std::move(now_seconds)) {}

void CpuUsageMonitor::update(bool run_in_progress) {
    if (!run_in_progress) {
        active_ = false;
        return;
    }
    if (!active_) start_run();
    sample();
}

double CpuUsageMonitor::seconds_until_next_sample() const {
    if (!active_) return std::numeric_limits<double>::infinity();
    if (priming_) return 0.0;
    return std::max(0.0, last_sample_time_ + sample_interval_seconds - now_seconds_());
}

void CpuUsageMonitor::start_run() {
    ring_.fill(0.0f);
    write_index_ = 0;
    filled_ = 0;
    active_ = true;
    priming_ = true;  // the previous times are stale; the next reading replaces them
    smoothed_ = 0.0f;
    last_sample_time_ = 0.0;
    sum_ = 0.0;
    sample_count_ = 0;
}

void CpuUsageMonitor::sample() {
    const double now = now_seconds_();
    if (!priming_ && now - last_sample_time_ < sample_interval_seconds) return;
    last_sample_time_ = now;

    // A failed reading changes nothing else: while priming the next call tries again, otherwise
    // the next attempt waits for the interval.
    const std::optional<ProcessorTimes> times = read_times_();
    if (!times) return;

    if (!priming_) add_value(*times);
    prev_idle_ = times->idle;
    prev_kernel_ = times->kernel;
    prev_user_ = times->user;
    priming_ = false;
}

void CpuUsageMonitor::add_value(const ProcessorTimes& times) {
    const float clamped = utilisation_percent({prev_idle_, prev_kernel_, prev_user_}, times);
    sample_count_ += 1;
    sum_ += clamped;
    smoothed_ = clamped * new_value_weight + smoothed_ * previous_value_weight;
    ring_[static_cast<std::size_t>(write_index_)] = smoothed_;
    write_index_ = (write_index_ + 1) % capacity;
    if (filled_ < capacity) filled_ += 1;
}

float CpuUsageMonitor::average() const {
    if (sample_count_ == 0) return 0.0f;
    return static_cast<float>(sum_ / sample_count_);
}

}  // namespace pyrelite
