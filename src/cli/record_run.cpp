/*
 * Loads the history, adds the run and then reports what the store says about reading and writing
 * the file.
 */
#include "cli/record_run.h"

#include "history/history_store.h"
#include "text/printable_text.h"

namespace pyrelite {

bool record_run(const HistoryEntry& entry, const std::string& history_path, std::ostream& human) {
    HistoryStore store(history_path);
    store.load();
    store.add(entry);
    // An unreadable old file is only reported; the return value depends on whether the new entry
    // was saved.
    if (!store.set_aside_path().empty()) {
        human << "The history file could not be read; it was kept as " << printable(store.set_aside_path()) << '\n';
    }
    if (store.save_failed()) {
        human << "pyrelite-cli: could not write the history file " << printable(store.path()) << " ("
              << printable(store.save_error()) << "); this run was not recorded\n";
        return false;
    }
    human << "Recorded in " << printable(store.path()) << '\n';
    return true;
}

}  // namespace pyrelite
