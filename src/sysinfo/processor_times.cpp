#include "sysinfo/processor_times.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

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

}  // namespace pyrelite
