#include "cli/history_command.h"

#include "cli/exit_status.h"
#include "history/history.h"
#include "history/history_json.h"
#include "history/history_series.h"
#include "pyrelite_version.h"
#include "text/display_width.h"
#include "text/printable_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pyrelite {
namespace {

std::string score_or_dashes(std::int32_t score) {
    return score > 0 ? std::to_string(score) : "---";
}

// The longest version shown whole; a longer one (only a file written by hand has one) is cut.
constexpr std::size_t version_width_limit = 16;

// One row of the table, each cell as printed but for its padding.
struct TableRow {
    std::string number, type, score, time, version, date;
};

TableRow table_row(std::size_t number, const HistoryEntry& entry) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", entry.time_seconds);
    return {std::to_string(number), short_type_name(entry), std::to_string(entry.score), time,
            truncated_text(printable(version_label(entry)), version_width_limit), printable(entry.date)};
}

std::string padded_left(const std::string& text, std::size_t width) {
    const std::size_t shown = display_width(text);
    return std::string(width > shown ? width - shown : 0, ' ') + text;
}

std::string padded_right(const std::string& text, std::size_t width) {
    const std::size_t shown = display_width(text);
    return text + std::string(width > shown ? width - shown : 0, ' ');
}

// Every column as wide as its widest cell, so that no number shifts its row, however many runs or
// however large a score the history holds.
void print_rows(const std::vector<TableRow>& rows, std::ostream& out) {
    const TableRow header{"#", "Type", "Score", "Time", "Version", "Date"};
    std::size_t number = header.number.size(), type = header.type.size(), score = header.score.size(),
                time = header.time.size(), version = header.version.size();
    for (const TableRow& row : rows) {
        number = std::max(number, display_width(row.number));
        type = std::max(type, display_width(row.type));
        score = std::max(score, display_width(row.score));
        time = std::max(time, display_width(row.time));
        version = std::max(version, display_width(row.version));
    }
    const auto print = [&](const TableRow& row) {
        out << padded_left(row.number, number) << "  " << padded_right(row.type, type) << "  "
            << padded_left(row.score, score) << "  " << padded_left(row.time, time) << "  "
            << padded_right(row.version, version) << "  " << row.date << '\n';
    };
    print(header);
    for (const TableRow& row : rows) print(row);
}

// Runs are numbered as the window numbers them: 1 is the oldest, so a run keeps its number when newer
// runs are recorded and `--delete N` still means the run the user saw; the newest is listed first.
// The best scores are this version's only; runs of other versions are listed with theirs, and said to
// be left out.
void print_table(const HistoryStore& store, std::string_view place, std::ostream& out) {
    out << "History file: " << printable(store.path());
    if (!place.empty()) out << " (" << place << ')';
    out << '\n';
    if (const std::size_t count = store.read_only_count(); count > 0) {
        out << "Also listed, read only: " << printable(store.read_only_path()) << " beside the program ("
            << (count == 1 ? "run 1" : "runs 1 to " + std::to_string(count))
            << "); new runs are recorded in the history file above\n";
    }
    const auto& entries = store.entries();
    if (entries.empty()) {
        out << "No results yet\n";
        return;
    }
    std::vector<TableRow> rows;
    rows.reserve(entries.size());
    bool other_versions = false, unrecorded_versions = false;
    for (std::size_t i = entries.size(); i-- > 0;) {
        rows.push_back(table_row(i + 1, entries[i]));
        other_versions = other_versions || !measured_by_this_version(entries[i]);
        unrecorded_versions = unrecorded_versions || entries[i].version.empty();
    }
    print_rows(rows, out);
    out << "Best of version " << program_version << ": " << short_name(RunType::single) << ' '
        << score_or_dashes(store.best_score(RunType::single)) << "  " << short_name(RunType::multi) << ' '
        << score_or_dashes(store.best_score(RunType::multi)) << '\n';
    for (const std::string& line : history_series_lines(entries)) out << line << '\n';
    if (const std::string uncounted = uncounted_runs_line(entries); !uncounted.empty()) out << uncounted << '\n';
    if (other_versions) {
        out << "Runs of other versions are listed but not counted as the best: another version may measure "
               "other work.";
        if (unrecorded_versions) out << ' ' << unrecorded_version_meaning << '.';
        out << '\n';
    }
}

// Returns the exit status of the deletion.
int delete_run(HistoryStore& store, int number, std::ostream& out, std::ostream& err) {
    const auto count = store.entries().size();
    if (number < 1 || static_cast<std::size_t>(number) > count) {
        err << "pyrelite-cli: there is no run numbered " << number << " (the history holds " << count << ")\n";
        return exit_status::usage;
    }
    if (static_cast<std::size_t>(number) <= store.read_only_count()) {
        err << "pyrelite-cli: run " << number << " is in " << printable(store.read_only_path())
            << " beside the program, which is only read; it was not deleted\n";
        return exit_status::failure;
    }
    const HistoryEntry deleted = store.entries()[static_cast<std::size_t>(number) - 1];
    store.remove(static_cast<std::size_t>(number) - 1);
    if (!store.set_aside_path().empty()) {
        err << "warning: the unreadable history file was moved to " << printable(store.set_aside_path()) << '\n';
    }
    if (store.save_failed()) {
        err << "pyrelite-cli: could not write " << printable(store.path()) << " (" << printable(store.save_error())
            << "); run " << number << " was not deleted\n";
        return exit_status::failure;
    }
    // Another program deleted it between our reading the file and taking its lock; nothing else was
    // deleted in its place. Reporting it as done would count one deletion twice.
    if (store.removed_elsewhere()) {
        err << "pyrelite-cli: run " << number << " (" << short_type_name(deleted) << ' ' << deleted.score << ' '
            << printable(deleted.date) << ") had already been deleted by another program\n";
        return exit_status::failure;
    }
    out << "Deleted run " << number << ": " << short_type_name(deleted) << ' ' << deleted.score << ' '
        << printable(deleted.date) << '\n';
    return exit_status::success;
}

}  // namespace

int run_history_command(const HistoryCommandOptions& options, std::ostream& out, std::ostream& err) {
    const HistoryLocation location = default_history_location();
    return run_history_command(options, location.path, out, err, describe(location.place), location.read_only_path);
}

int run_history_command(const HistoryCommandOptions& options, const std::string& history_path, std::ostream& out,
                        std::ostream& err, std::string_view place, const std::string& read_only_path) {
    HistoryStore store(history_path, read_only_path);
    store.load();
    if (!store.read_only_error().empty()) {
        err << "warning: " << printable(store.read_only_path()) << " beside the program is not listed: "
            << printable(store.read_only_error()) << '\n';
    }
    if (const std::string problem = why_runs_cannot_be_recorded(store.path()); !problem.empty()) {
        err << "warning: no run can be recorded in " << printable(store.path()) << ": " << printable(problem) << '\n';
    } else if (store.load_failed()) {
        err << "warning: " << printable(store.path()) << " does not hold a readable history ("
            << printable(store.load_error()) << "); it is kept as it is until a run is next recorded, which moves it "
            << "aside\n";
    }
    if (options.delete_number) {
        const int status = delete_run(store, *options.delete_number, out, err);
        if (status != exit_status::success) return status;
    }
    if (options.json) {
        // The whole document: what a newer version keeps beside the runs too.
        out << format_history_text(store.entries(), "\n", store.document_members()) << '\n';
    } else {
        print_table(store, place, out);
    }
    return exit_status::success;
}

}  // namespace pyrelite
