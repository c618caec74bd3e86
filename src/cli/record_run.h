#pragma once

#include <ostream>
#include <string>

#include "bench/records.h"

namespace pyrelite {

// Appends a completed standard run to the results history at `history_path` (the file shared with the
// window is default_history_path()), and says where. Returns false, after telling the user, when the
// history file could not be written.
bool record_run(const BenchmarkResult& result, const std::string& cpu_name, const std::string& history_path,
                std::ostream& human);

}  // namespace pyrelite
