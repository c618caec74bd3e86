#include "history/past_runs.h"

namespace pyrelite {

std::optional<HistoryEntry> latest_run_like(const std::vector<HistoryEntry>& entries, RunType type,
                                            std::int32_t threads, std::string_view cpu) {
    const HistoryEntry standard;  // its defaults are the standard image
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (measured_by_this_version(*entry) && entry->type == type && entry->threads == threads && entry->cpu == cpu &&
            entry->resolution_w == standard.resolution_w && entry->resolution_h == standard.resolution_h &&
            entry->samples == standard.samples && entry->time_seconds > 0.0) {
            return *entry;
        }
    }
    return std::nullopt;
}

}  // namespace pyrelite
