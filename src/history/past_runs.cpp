/*
 * Walks a recorded history backwards for the newest timed run that matches the one about to start.
 */
#include "history/past_runs.h"

#include "bench/standard_image.h"

namespace pyrelite {

std::optional<HistoryEntry> latest_run_like(const std::vector<HistoryEntry>& entries, RunType type,
                                            std::int32_t threads, std::string_view cpu) {
    // Entries are expected oldest first, so the first match from the back is the latest.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // The strict comparison with 0.0 also turns away a NaN time.
        if (measured_by_this_version(*entry) && entry->type == type && entry->threads == threads && entry->cpu == cpu &&
            entry->resolution_w == standard_benchmark.width && entry->resolution_h == standard_benchmark.height &&
            entry->samples == standard_benchmark.samples && entry->time_seconds > 0.0) {
            return *entry;
        }
    }
    return std::nullopt;
}

}  // namespace pyrelite
