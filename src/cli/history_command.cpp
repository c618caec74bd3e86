#include "cli/history_command.h"

#include "cli/exit_status.h"
#include "cli/printable_text.h"
#include "history/history.h"
#include "history/history_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pyrelite {
namespace {

std::string run_kind(const HistoryEntry& entry) {
    return entry.type == "single" ? "SC" : "MC";
}

std::string score_or_dashes(std::int32_t score) {
    return score > 0 ? std::to_string(score) : "---";
}

std::string table_header() {
    char header[64];
    std::snprintf(header, sizeof header, "%5s  %-4s %9s %11s  %s", "#", "Type", "Score", "Time", "Date");
    return header;
}

std::string table_row(std::size_t number, const HistoryEntry& entry) {
    char row[96];
    std::snprintf(row, sizeof row, "%5zu  %-4s %9d %9.1f s  ", number, run_kind(entry).c_str(), entry.score,
                  entry.time_seconds);
    return row + printable(entry.date);
}

// Runs are numbered as the window numbers them: 1 is the oldest, so a run keeps its number when newer
// runs are recorded and `--delete N` still means the run the user saw; the newest is listed first.
void print_table(const HistoryStore& store, std::string_view place, std::ostream& out) {
    out << "History file: " << printable(store.path());
    if (!place.empty()) out << " (" << place << ')';
    out << '\n';
    const auto& entries = store.entries();
    if (entries.empty()) {
        out << "No results yet\n";
        return;
    }
    out << table_header() << '\n';
    for (std::size_t i = entries.size(); i-- > 0;) out << table_row(i + 1, entries[i]) << '\n';
    out << "Best: SC " << score_or_dashes(store.best_score("single")) << "  MC "
        << score_or_dashes(store.best_score("multi")) << '\n';
}

// Returns the exit status of the deletion.
int delete_run(HistoryStore& store, int number, std::ostream& out, std::ostream& err) {
    const auto count = store.entries().size();
    if (number < 1 || static_cast<std::size_t>(number) > count) {
        err << "error: there is no run numbered " << number << " (the history holds " << count << ")\n";
        return exit_status::kUsage;
    }
    const HistoryEntry deleted = store.entries()[static_cast<std::size_t>(number) - 1];
    store.remove(static_cast<std::size_t>(number) - 1);
    if (!store.set_aside_path().empty()) {
        err << "warning: the unreadable history file was moved to " << printable(store.set_aside_path()) << '\n';
    }
    if (store.save_failed()) {
        err << "error: could not write " << printable(store.path()) << " (" << printable(store.save_error())
            << "); run " << number << " was not deleted\n";
        return exit_status::kFailure;
    }
    // Another program deleted it between our reading the file and taking its lock; nothing else was
    // deleted in its place. Reporting it as done would count one deletion twice.
    if (store.removed_elsewhere()) {
        err << "error: run " << number << " (" << run_kind(deleted) << ' ' << deleted.score << ' '
            << printable(deleted.date) << ") had already been deleted by another program\n";
        return exit_status::kFailure;
    }
    out << "Deleted run " << number << ": " << run_kind(deleted) << ' ' << deleted.score << ' ' << printable(deleted.date)
        << '\n';
    return exit_status::kSuccess;
}

}  // namespace

int run_history_command(const HistoryCommandOptions& options, std::ostream& out, std::ostream& err) {
    const HistoryLocation location = default_history_location();
    return run_history_command(options, location.path, out, err, describe(location.place));
}

int run_history_command(const HistoryCommandOptions& options, const std::string& history_path, std::ostream& out,
                        std::ostream& err, std::string_view place) {
    HistoryStore store(history_path);
    store.load();
    if (store.load_failed()) {
        err << "warning: " << printable(store.path())
            << " does not hold a readable history; it is kept as it is until a run is next recorded, "
               "which moves it aside\n";
    }
    if (options.delete_number) {
        const int status = delete_run(store, *options.delete_number, out, err);
        if (status != exit_status::kSuccess) return status;
    }
    if (options.json) {
        out << format_history_text(store.entries()) << '\n';
    } else {
        print_table(store, place, out);
    }
    return exit_status::kSuccess;
}

}  // namespace pyrelite
