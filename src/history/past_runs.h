// What the history tells about a run before it starts: how long the same run took on this machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "history/history_entry.h"

namespace pyrelite {

// The most recently recorded run like the one about to start: measured by this version (another may
// have measured other work), the same type and worker count, the standard image, on a processor of the
// same name (the history keeps no other trace of the machine). Nothing when the history holds none.
std::optional<HistoryEntry> latest_run_like(const std::vector<HistoryEntry>& entries, RunType type,
                                            std::int32_t threads, std::string_view cpu);

}  // namespace pyrelite
