// What the machine was doing while a run was timed: the processor time the hypervisor gave to other
// guests, thermal throttling, the clock, and the energy the processor used. Counters are read at both
// ends of the run and the clock is sampled in between; a figure the machine does not expose stays
// absent, and is never given as zero.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pyrelite {

// The "steal" column of /proc/stat's aggregate line and the sum of the columns that make up the
// processors' whole time, in clock ticks since boot.
struct StealTicks {
    std::uint64_t steal = 0;
    std::uint64_t total = 0;
};

// The aggregate "cpu" line's ticks; nothing when the line is missing or has no steal column (kernels
// before 2.6.11).
std::optional<StealTicks> parse_steal_ticks(std::string_view proc_stat);

// A package's energy counter (Linux powercap), which counts up and wraps to 0 past `range`.
struct EnergyCounter {
    std::string zone;               // "intel-rapl:0"
    std::uint64_t microjoules = 0;  // energy_uj
    std::uint64_t range = 0;        // max_energy_range_uj
};

enum class EnergyAccess {
    none,              // no package energy counter here
    needs_permission,  // the counters exist but this user may not read them (root only since Linux 5.10)
    readable,
};

// The counters read at one end of a run.
struct ConditionCounters {
    std::optional<StealTicks> steal;
    // Each processor's and package's thermal throttle count, by its file under the cpu folder.
    std::map<std::string, std::uint64_t> throttle_counts;
    EnergyAccess energy_access = EnergyAccess::none;
    std::vector<EnergyCounter> energy;
    std::string no_energy_reason;  // where the system has no counters at all, why: said instead of the default
    double at_seconds = 0;  // monotonic_seconds() when they were read
};

// The counters of the Linux tree under `root`: /proc/stat, the cpuN/thermal_throttle counters, and the
// powercap zones of the processor packages (intel-rapl:N, also used by AMD processors, and amd-rapl:N).
ConditionCounters read_condition_counters(const std::filesystem::path& root);

// This machine's: read_condition_counters("/") on Linux; on Windows none of them is exposed.
ConditionCounters read_condition_counters();

// The energy counters `counters` read ("processor package counter intel-rapl:0"), or "not available
// (...)" with the reason: what `info` says a run would measure.
std::string energy_meter_text(const ConditionCounters& counters);

struct RunConditions {
    std::optional<double> steal_share;           // 0 to 1, of all processor time in the interval
    std::optional<std::uint64_t> throttle_events;  // the most any one counter rose
    std::optional<double> average_mhz;           // the processors' mean clock, averaged over the samples
    std::optional<double> energy_joules;         // the packages' energy over the timed interval
    std::optional<double> average_watts;
    std::string energy_unavailable;              // why there is no energy figure ("needs permission: ...")
};

// The conditions between two readings. Energy is measured between the readings and given for
// `timed_seconds` (the run's timed interval, which the readings bracket) at the same average power.
RunConditions conditions_between(const ConditionCounters& before, const ConditionCounters& after,
                                 double timed_seconds);

// Reads the counters when a run starts, samples the clock while it runs, and gives the conditions when
// it has ended. Owned by the thread that watches the run.
class RunConditionsMeter {
public:
    void begin();
    // Samples the clock when half a second has passed since the last sample; cheap otherwise.
    void sample();
    RunConditions finish(double timed_seconds);

private:
    ConditionCounters before_;
    double next_sample_at_ = 0;
    double clock_sum_ = 0;
    int clock_samples_ = 0;
};

// The conditions of a series of runs, as its summary gives them: the most stolen time of any run, the
// throttle events and energy of all runs added up, the mean of their clocks and of their power. A figure
// that some run lacks is absent.
RunConditions combined_conditions(const std::vector<RunConditions>& runs);

// Above this share of stolen time, the run says so.
inline constexpr double steal_note_share = 0.02;

// The notes a run's closing lines and the window show: the hypervisor's other guests, throttling.
std::vector<std::string> run_condition_notes(const RunConditions& conditions);

// "energy: 812 J over the run, 37.5 W on average" or "energy: not available (...)"; empty where there is
// nothing to say.
std::string energy_line(const RunConditions& conditions);

}  // namespace pyrelite
