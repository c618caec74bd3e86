// Lets GoogleTest show entries field by field when a comparison fails.
#pragma once

#include "history/history_entry.h"

#include <ostream>

namespace pyrelite {

inline void PrintTo(const HistoryEntry& e, std::ostream* out) {
    *out << "{date=\"" << e.date << "\" cpu=\"" << e.cpu << "\" type=" << (e.type ? stored_name(*e.type) : "none")
         << " score=" << e.score << " time_seconds=" << e.time_seconds << " threads=" << e.threads << " "
         << e.resolution_w << "x" << e.resolution_h << " samples=" << e.samples << " version=\"" << e.version << "\"";
    for (const auto& [name, text] : e.unknown_members) *out << " " << name << "=" << text;
    *out << "}";
}

}  // namespace pyrelite
