/*
 * Turns two readings of the machine's counters, taken before and after a run, into figures for
 * that run, and the figures into text. RunConditionsMeter ties this together: begin() keeps the
 * first reading, sample() collects clock readings while the run goes on, and finish() takes the
 * second reading and hands both to conditions_between. combined_conditions merges the figures of
 * several runs, and run_condition_notes and energy_line put figures into words. What could not be
 * measured travels as an empty optional, so that it is not mistaken for a measured zero.
 */
#include "sysinfo/run_conditions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/utf8_path.h"
#include "sysinfo/cpu_sensors.h"
#include "sysinfo/cpu_topology.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

constexpr double clock_sample_seconds = 0.5;

std::optional<std::uint64_t> file_number(const std::filesystem::path& path) {
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    return leading_unsigned(trim_blanks(*text));
}

// The keys look like "cpu3/core_throttle_count", which lets conditions_between find the same
// counter in both readings. A file that cannot be read leaves no entry, rather than a zero.
void read_throttle_counts(const std::filesystem::path& root, ConditionCounters& counters) {
    for (const int number : cpu_numbers(root)) {
        const std::string cpu = "cpu" + std::to_string(number);
        const auto folder = root / "sys/devices/system/cpu" / cpu / "thermal_throttle";
        for (const char* name : {"core_throttle_count", "package_throttle_count"}) {
            if (const auto count = file_number(folder / name)) counters.throttle_counts[cpu + "/" + name] = *count;
        }
    }
}

// The package zones only: their sub-zones (intel-rapl:0:0, the cores) are part of the package, and a
// "psys" zone counts the whole platform.
void read_energy(const std::filesystem::path& root, ConditionCounters& counters) {
    // Given an error code, the iterator does not throw where the powercap folder is missing: the
    // loop then has nothing to visit.
    std::error_code error;
    std::vector<std::filesystem::path> zones;
    for (const auto& entry : std::filesystem::directory_iterator(root / "sys/class/powercap", error)) {
        const std::string name = entry.path().filename().string();
        // The first and last colon are the same one only in a top-level name: "intel-rapl:0"
        // passes, while "intel-rapl:0:0" has colons at 10 and 12 and is left out.
        const bool top_level = name.find(':') == name.rfind(':');
        if ((name.starts_with("intel-rapl:") || name.starts_with("amd-rapl:")) && top_level) zones.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the zones in the same order from one reading
    // to the next.
    std::sort(zones.begin(), zones.end());
    bool refused = false;
    for (const auto& zone : zones) {
        const auto zone_name = read_text_file(zone / "name");
        if (!zone_name || !trim_blanks(*zone_name).starts_with("package")) continue;
        // Read with its status instead of through file_number, because a refused read must be told
        // apart from a counter that is not there.
        const FileContent energy = read_regular_file(utf8_from_path(zone / "energy_uj"), 64);
        if (energy.status == FileReadStatus::unreadable) refused = true;
        const auto microjoules = leading_unsigned(trim_blanks(energy.bytes));
        const auto range = file_number(zone / "max_energy_range_uj");
        // A zone without a usable range is left out, since a wrap of its counter could not be
        // worked out.
        if (energy.status != FileReadStatus::read || !microjoules || !range || *range == 0) continue;
        counters.energy.push_back(EnergyCounter{zone.filename().string(), *microjoules, *range});
    }
    // One readable package is enough, even if another was refused.
    if (!counters.energy.empty()) {
        counters.energy_access = EnergyAccess::readable;
    } else if (refused) {
        counters.energy_access = EnergyAccess::needs_permission;
    }
}

// A counter's rise from `before` to `after`, once round its range when it wrapped past it.
std::uint64_t energy_rise(std::uint64_t before, std::uint64_t after, std::uint64_t range) {
    if (after >= before) return after - before;
    // With a range of 1000, a rise from 900 to 50 is (1000 - 900) + 50 = 150. The min keeps the
    // unsigned subtraction from wrapping if the first reading lies above the range. Only a single
    // wrap can be recognised, so a counter that went round twice reads too low.
    return (range - std::min(before, range)) + after;
}

// Why `counters` hold no energy reading.
std::string no_energy_reason(const ConditionCounters& counters) {
    if (counters.energy_access == EnergyAccess::needs_permission) {
        return "needs permission: run as root or grant read access to energy_uj";
    }
    if (!counters.no_energy_reason.empty()) return counters.no_energy_reason;
    return "this machine exposes no processor package energy counter";
}

std::optional<double> average_of(double sum, int count) {
    // No samples means no average, and no division by zero.
    if (count == 0) return std::nullopt;
    return sum / count;
}

}  // namespace

std::optional<StealTicks> parse_steal_ticks(std::string_view text) {
    if (!text.starts_with("cpu ")) return std::nullopt;
    std::string_view line = text.substr(0, text.find('\n')).substr(4);
    // user, nice, system, idle, iowait, irq, softirq, steal. The guest columns that follow are not
    // added: the kernel counts a guest's time in user (and nice) already.
    std::array<std::uint64_t, 8> fields{};
    for (std::uint64_t& field : fields) {
        // The min turns "not found" into the end of the line, so a line with too few columns fails
        // in from_chars below instead of making substr throw.
        line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), field);
        if (error != std::errc{}) return std::nullopt;
        line = line.substr(static_cast<std::size_t>(end - line.data()));
    }
    StealTicks ticks;
    ticks.steal = fields[7];
    // The total includes the steal column itself, so steal divided by total is a share of the
    // whole.
    for (const std::uint64_t field : fields) ticks.total += field;
    return ticks;
}

ConditionCounters read_condition_counters(const std::filesystem::path& root) {
    ConditionCounters counters;
    if (const auto stat = read_text_file(root / "proc/stat")) counters.steal = parse_steal_ticks(*stat);
    read_throttle_counts(root, counters);
    read_energy(root, counters);
    // Stamped after the files are read, at both ends of a run alike, so the time spent reading
    // largely cancels out of the difference.
    counters.at_seconds = monotonic_seconds();
    return counters;
}

RunConditions conditions_between(const ConditionCounters& before, const ConditionCounters& after,
                                 double timed_seconds) {
    RunConditions conditions;
    // These tests guard the unsigned subtractions and the division. If steal goes from 100 to 150
    // while the total goes from 10000 to 12000, the share is 50 / 2000 = 0.025.
    if (before.steal && after.steal && after.steal->total > before.steal->total &&
        after.steal->steal >= before.steal->steal) {
        conditions.steal_share = static_cast<double>(after.steal->steal - before.steal->steal) /
                                 static_cast<double>(after.steal->total - before.steal->total);
    }

    // One event raises the counters of every processor it held back (a package event is counted in
    // each of the package's processors' files), so the sum would count it many times: the largest
    // rise of any one counter is the number of times some processor was held back.
    for (const auto& [file, count] : after.throttle_counts) {
        const auto earlier = before.throttle_counts.find(file);
        if (earlier == before.throttle_counts.end()) continue;
        // A counter that went backwards counts as no rise. Once any counter is found in both
        // readings the figure is present, even if it is 0; with no match it stays absent.
        const std::uint64_t rise = count >= earlier->second ? count - earlier->second : 0;
        conditions.throttle_events = std::max(conditions.throttle_events.value_or(0), rise);
    }

    const double between = after.at_seconds - before.at_seconds;
    std::uint64_t microjoules = 0;
    bool measured = false;
    for (const EnergyCounter& end : after.energy) {
        for (const EnergyCounter& start : before.energy) {
            // Zones are paired by name, not by position, so a zone that was readable at only one
            // end adds nothing.
            if (start.zone != end.zone) continue;
            microjoules += energy_rise(start.microjoules, end.microjoules, end.range);
            measured = true;
        }
    }
    if (measured && between > 0 && timed_seconds > 0) {
        // The readings lie a little outside the timed interval, so power is taken over their own
        // span and then scaled. 400,000,000 microjoules over 10 s is 40 W, and for a timed 9.5 s
        // that gives 380 J.
        const double watts = static_cast<double>(microjoules) * 1e-6 / between;
        conditions.average_watts = watts;
        conditions.energy_joules = watts * timed_seconds;
    } else {
        // A refusal at the start explains the gap even if the second reading went differently;
        // otherwise the second reading gives the reason.
        conditions.energy_unavailable = no_energy_reason(before.energy_access == EnergyAccess::needs_permission ? before : after);
    }
    return conditions;
}

std::string energy_meter_text(const ConditionCounters& counters) {
    if (counters.energy.empty()) return "not available (" + no_energy_reason(counters) + ")";
    std::string text = counters.energy.size() == 1 ? "processor package counter " : "processor package counters ";
    for (std::size_t i = 0; i < counters.energy.size(); ++i) text += (i ? ", " : "") + counters.energy[i].zone;
    return text;
}

void RunConditionsMeter::begin() {
    before_ = read_condition_counters();
    // Makes the first call of sample() due at once.
    next_sample_at_ = before_.at_seconds;
    clock_sum_ = 0;
    clock_samples_ = 0;
}

void RunConditionsMeter::sample() {
    const double now = monotonic_seconds();
    if (now < next_sample_at_) return;
    // Counted from now, not from the time that was due, so a late call is not followed by a burst
    // of samples to catch up.
    next_sample_at_ = now + clock_sample_seconds;
    // A sample without a clock figure raises neither the sum nor the count, so it does not pull
    // the mean down.
    if (const auto mhz = read_cpu_sensors().average_clock_mhz) {
        clock_sum_ += *mhz;
        ++clock_samples_;
    }
}

// Needs begin() to have been called for this run, as both the first reading and the clock sums
// come from there.
RunConditions RunConditionsMeter::finish(double timed_seconds) {
    RunConditions conditions = conditions_between(before_, read_condition_counters(), timed_seconds);
    conditions.average_mhz = average_of(clock_sum_, clock_samples_);
    return conditions;
}

RunConditions combined_conditions(const std::vector<RunConditions>& runs) {
    RunConditions combined;
    // all_of holds for an empty list, so without this return the means below would divide by zero
    // and back() would have no element.
    if (runs.empty()) return combined;
    // Takes a pointer to one of the optional members, so the same test serves each figure. sum
    // below dereferences without checking and relies on this having held.
    auto every = [&](auto member) {
        return std::all_of(runs.begin(), runs.end(), [&](const RunConditions& run) { return (run.*member).has_value(); });
    };
    auto sum = [&](auto member) {
        double total = 0;
        for (const RunConditions& run : runs) total += static_cast<double>(*(run.*member));
        return total;
    };
    const double count = static_cast<double>(runs.size());
    if (every(&RunConditions::steal_share)) {
        combined.steal_share = 0.0;
        for (const RunConditions& run : runs) combined.steal_share = std::max(*combined.steal_share, *run.steal_share);
    }
    if (every(&RunConditions::throttle_events)) {
        combined.throttle_events = static_cast<std::uint64_t>(sum(&RunConditions::throttle_events));
    }
    if (every(&RunConditions::average_mhz)) combined.average_mhz = sum(&RunConditions::average_mhz) / count;
    // Energy and power are given together or not at all. The mean power weighs runs equally,
    // whatever their length: 30 W and 40 W give 35 W.
    if (every(&RunConditions::energy_joules) && every(&RunConditions::average_watts)) {
        combined.energy_joules = sum(&RunConditions::energy_joules);
        combined.average_watts = sum(&RunConditions::average_watts) / count;
    }
    combined.energy_unavailable = runs.back().energy_unavailable;
    return combined;
}

std::vector<std::string> run_condition_notes(const RunConditions& conditions) {
    std::vector<std::string> notes;
    char text[240];
    // A share of exactly steal_note_share gives no note.
    if (conditions.steal_share && *conditions.steal_share > steal_note_share) {
        std::snprintf(text, sizeof text,
                      "The hypervisor gave %.0f %% of this virtual machine's processor time to other guests during "
                      "the run: the score is lower than this hardware can reach.",
                      100.0 * *conditions.steal_share);
        notes.emplace_back(text);
    }
    if (conditions.throttle_events && *conditions.throttle_events > 0) {
        // The cast below matches %llu on platforms where the 64-bit type is unsigned long.
        std::snprintf(text, sizeof text,
                      "The processor throttled %llu %s during the run (thermal limit): the score is lower than "
                      "this processor reaches when cool.",
                      static_cast<unsigned long long>(*conditions.throttle_events),
                      *conditions.throttle_events == 1 ? "time" : "times");
        notes.emplace_back(text);
    }
    return notes;
}

std::string energy_line(const RunConditions& conditions) {
    if (conditions.energy_joules && conditions.average_watts) {
        char text[120];
        std::snprintf(text, sizeof text, "energy: %.0f J over the run, %.1f W on average", *conditions.energy_joules,
                      *conditions.average_watts);
        return text;
    }
    // With neither figures nor a reason, as in a default RunConditions, there is no line to print.
    if (conditions.energy_unavailable.empty()) return {};
    return "energy: not available (" + conditions.energy_unavailable + ")";
}

}  // namespace pyrelite
