#include "history/history_entry.h"

#include "pyrelite_version.h"

namespace pyrelite {

bool measured_by_this_version(const HistoryEntry& entry) {
    return entry.version == program_version;
}

std::string version_label(const HistoryEntry& entry) {
    return entry.version.empty() ? "<1.2" : entry.version;
}

const char* short_type_name(const HistoryEntry& entry) {
    return short_name(entry.type.value_or(RunType::multi));
}

}  // namespace pyrelite
