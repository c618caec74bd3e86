// `pyrelite-cli history`: lists the recorded runs, prints the history document, or deletes a run.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pyrelite {

struct HistoryCommandOptions {
    bool json = false;      // print the history document instead of the table
    std::optional<int> delete_number = std::nullopt;  // the run numbered so in the listing is deleted first
};

// Lists (or deletes from) the history file that default_history_location() names, and says where that
// is. Returns the exit status: 0 success, 1 the file could not be written, the run had already been
// deleted by another program or is in the read-only history, 2 a bad number for --delete.
int run_history_command(const HistoryCommandOptions& options, std::ostream& out, std::ostream& err);

// The same on the history file at `history_path`; `place` (when given) says in words where that is.
// The runs of `read_only_path` (when given) are listed first, and are never deleted.
int run_history_command(const HistoryCommandOptions& options, const std::string& history_path, std::ostream& out,
                        std::ostream& err, std::string_view place = {}, const std::string& read_only_path = {});

}  // namespace pyrelite
