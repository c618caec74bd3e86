#pragma once

#include <ostream>
#include <string>

#include "history/history_entry.h"

namespace pyrelite {

// Appends the entry of a scored run (the verdict builds it) to the results history at `history_path`
// (the file shared with the window is default_history_path()), and says where. Returns false, after
// telling the user, when the history file could not be written.
bool record_run(const HistoryEntry& entry, const std::string& history_path, std::ostream& human);

}  // namespace pyrelite
