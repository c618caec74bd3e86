#include "sysinfo/processor_times.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <thread>

#include "platform/thread_cpu_time.h"
#include "sysinfo/text_file.h"

namespace pyrelite {

std::optional<ProcessorTimes> parse_proc_stat(std::string_view text) {
    // The aggregate line comes first and starts with "cpu " (the per-processor lines are "cpuN").
    if (!text.starts_with("cpu ")) return std::nullopt;
    std::string_view line = text.substr(0, text.find('\n')).substr(4);

    enum { user, nice, system, idle, iowait, irq, softirq, field_count };
    std::array<std::uint64_t, field_count> fields{};
    for (std::uint64_t& field : fields) {
        line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), field);
        if (error != std::errc{}) return std::nullopt;
        line = line.substr(static_cast<std::size_t>(end - line.data()));
        if (!line.empty() && line.front() != ' ') return std::nullopt;
    }

    ProcessorTimes times;
    times.idle = fields[idle] + fields[iowait];
    // The kernel time includes the idle time, so that kernel + user is the whole time elapsed.
    times.kernel = fields[system] + fields[irq] + fields[softirq] + times.idle;
    times.user = fields[user] + fields[nice];
    return times;
}

std::optional<ProcessorTimes> read_processor_times(const std::filesystem::path& root) {
    const auto text = read_text_file(root / "proc/stat");
    if (!text) return std::nullopt;
    return parse_proc_stat(*text);
}

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<double> others_busy_share(const ProcessorTimes& before, const ProcessorTimes& after,
                                        double own_seconds, double wall_seconds,
                                        std::int32_t logical_processors) {
    const std::uint64_t total = (after.kernel - before.kernel) + (after.user - before.user);
    if (total == 0 || !(wall_seconds > 0.0) || logical_processors < 1) return std::nullopt;
    const std::uint64_t idle = std::min(after.idle - before.idle, total);
    const double busy = static_cast<double>(total - idle) / static_cast<double>(total);
    // The machine's counters are in its own unit; this process's time, in seconds, is set against
    // all the processor time the window held.
    const double own = std::max(0.0, own_seconds) / (wall_seconds * logical_processors);
    return std::clamp(busy - own, 0.0, 1.0);
}

OthersLoadMeter::OthersLoadMeter()
    : machine_(read_machine_processor_times()), own_seconds_(process_cpu_seconds()), started_at_(monotonic_seconds()) {}

std::optional<double> OthersLoadMeter::share(double window_seconds, std::int32_t logical_processors) const {
    if (!machine_ || !own_seconds_) return std::nullopt;
    // A sleep may end a little early (Windows rounds it to its timer), so it is repeated until the
    // whole window has passed.
    for (;;) {
        const double rest = started_at_ + window_seconds - monotonic_seconds();
        if (rest <= 0.0) break;
        std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
    const auto machine = read_machine_processor_times();
    const auto own = process_cpu_seconds();
    const double wall = monotonic_seconds() - started_at_;
    if (!machine || !own) return std::nullopt;
    return others_busy_share(*machine_, *machine, *own - *own_seconds_, wall, logical_processors);
}

OthersLoadWatch::OthersLoadWatch(double window_seconds, std::int32_t logical_processors)
    : window_seconds_(window_seconds),
      logical_processors_(logical_processors),
      thread_([this](std::stop_token stop) { measure(stop); }) {}

OthersLoadWatch::~OthersLoadWatch() {
    thread_.request_stop();  // wakes the wait through its stop token
}

std::optional<double> OthersLoadWatch::latest_share() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void OthersLoadWatch::measure(std::stop_token stop) {
    while (!stop.stop_requested()) {
        const OthersLoadMeter meter;
        {
            std::unique_lock lock(mutex_);
            window_passed_.wait_for(lock, stop, std::chrono::duration<double>(window_seconds_), [] { return false; });
        }
        if (stop.stop_requested()) return;
        // Waits for the rest of the window where the wait above ended a little early.
        const std::optional<double> share = meter.share(window_seconds_, logical_processors_);
        std::lock_guard lock(mutex_);
        latest_ = share;
    }
}

}  // namespace pyrelite
