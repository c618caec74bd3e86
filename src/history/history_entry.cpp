/*
 * Builds a history entry from a judged run and answers questions about entries, new or old. New
 * entries are stamped with the same program_version that measured_by_this_version compares
 * against, so they pass that check.
 */
#include "history/history_entry.h"

#include "pyrelite_version.h"

namespace pyrelite {

bool measured_by_this_version(const HistoryEntry& entry) {
    return entry.version == program_version;
}

bool figures_add_up(const HistoryEntry& entry) {
    // The type is tested first because the dereference needs one; an entry without a type
    // therefore never adds up.
    return entry.type && figures_problem(*entry.type, entry.threads, entry.time_seconds, entry.score).empty();
}

std::string version_label(const HistoryEntry& entry) {
    return entry.version.empty() ? "<1.2" : entry.version;
}

const char* short_type_name(const HistoryEntry& entry) {
    return short_name(entry.type.value_or(RunType::multi));
}

std::optional<HistoryEntry> history_entry_of(const FinishedRun& run, const RunVerdict& verdict) {
    // An unscored run yields no entry, so callers must test the result before using it.
    if (!verdict.scored()) return std::nullopt;
    HistoryEntry entry;
    entry.date = run.result.date;
    entry.cpu = run.cpu_name;
    entry.type = run.result.type;
    entry.score = run.result.score;
    entry.time_seconds = run.result.time_seconds;
    entry.threads = run.result.threads;
    // A scored run rendered the reference's image: its size and samples are the reference's.
    entry.resolution_w = run.config.width;
    entry.resolution_h = run.config.height;
    entry.samples = run.config.samples;
    entry.version = program_version;
    return entry;
}

}  // namespace pyrelite
