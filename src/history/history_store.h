// The list of recorded benchmark runs and its file, history.json.
//
// Several programs may record runs into one file at the same time (the window and the runner), so
// the store never writes its own list over the file blindly. add() and remove() are kept as pending
// changes; each save takes the file's lock, reads what the file holds now, applies the pending
// changes to that and writes the result. The list in memory then shows the file, including runs that
// another program recorded. A change whose save fails stays pending, is shown all the same, and is
// written by the next save; the store says why the save failed, so that the user can be told.
//
// Where history.json is a symbolic link, the file it leads to is read, locked and replaced; the link
// stays. Runs and members that a newer version wrote and this one does not know are written back as
// they were.
#pragma once

#include "history/history_entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pyrelite {

// Why no run could be recorded at `path` whatever happens to the file itself, or empty: a file or a
// device where a folder on its way must be (XDG_DATA_HOME=/dev/null, a HOME that is a file), or a file
// or folder this user may not write (with the command that fixes it, as ownership_problem says it).
std::string why_runs_cannot_be_recorded(const std::string& path);

class HistoryStore {
public:
    // Does not touch the file. The runs of `read_only_path`, when given, are shown before the file's
    // own but never written: a history that this user can read and not replace (see HistoryLocation).
    explicit HistoryStore(std::string path, std::string read_only_path = {});

    // Replaces the list with the file's runs (plus any change not yet written). A missing file, or
    // one that does not hold a history, gives an empty list; the file itself is left as it is.
    void load();

    // Writes the pending changes, merged into the file's current content. A file that exists but does
    // not hold a history is first renamed aside (see set_aside_path()), never overwritten.
    void save();

    // Records a run at the end of the list and saves. Text that is not valid UTF-8 is kept with
    // U+FFFD in place of each bad sequence, as the file stores it.
    void add(const HistoryEntry& entry);

    // Deletes the run at `index` of entries() and saves; an index past the end, or of a read-only run,
    // changes nothing. The
    // file loses the run that was shown there, found by its content: if another program has changed
    // the file meanwhile, its position there may differ, and a run already deleted stays deleted
    // (removed_elsewhere() then tells) without anything else being deleted in its place.
    void remove(std::size_t index);

    // Puts back, at `index` of entries() (at the end when the list is now shorter), a run that
    // remove() deleted, and saves: the undo of a deletion. A deletion that never reached the file is
    // simply withdrawn.
    void restore(const HistoryEntry& entry, std::size_t index);

    // Oldest first: the read-only runs, then the file's. References are valid until the next load,
    // save, add or remove.
    const std::vector<HistoryEntry>& entries() const { return entries_; }
    // Changes whenever entries() may have: what is worked out from the runs (a median, say) is worked
    // out again only then, not every frame.
    std::uint64_t revision() const { return revision_; }

    // The file whose runs are shown but never written, and how many of entries() (the first ones) it
    // gave; empty and 0 without one. Why it gave none when it does not hold a history: "it holds no
    // list of runs", ...
    const std::string& read_only_path() const { return read_only_path_; }
    std::size_t read_only_count() const { return read_only_entries_.size(); }
    const std::string& read_only_error() const { return read_only_error_; }

    // The highest score among this version's runs of type `type`, and never less than
    // 0. Runs of other versions measured other work: their scores are listed, never the best.
    std::int32_t best_score(RunType type) const;

    const std::string& path() const { return path_; }

    // The members of the file's document beside "runs" (a newer version's), as last read or written:
    // with entries(), the whole document.
    const UnknownMembers& document_members() const { return file_members_; }

    // The file existed at the last load but did not hold a history (unreadable, malformed, or another
    // JSON document). It stays untouched until a save sets it aside.
    bool load_failed() const { return load_failed_; }

    // Why the file did not hold a history, at the last load or when a save set it aside: "it is not
    // valid JSON, ...", "it holds no list of runs", "it is not a regular file", ... Empty when it did.
    const std::string& load_error() const { return load_error_; }

    // The last save did not reach the file; its changes are still pending.
    bool save_failed() const { return save_failed_; }

    // Why the last save failed, in the system's words where it gave any ("No space left on device");
    // empty after a save that succeeded.
    const std::string& save_error() const { return save_error_; }

    // The changes not yet in the file (their saves failed): how many, and the runs among them that
    // the file lacks (recorded here, or put back after a deletion), oldest first.
    std::size_t unsaved_changes() const { return pending_.size(); }
    std::vector<HistoryEntry> unsaved_runs() const;

    // The last save found a run that remove() was to delete already gone from the file: another
    // program deleted it first.
    bool removed_elsewhere() const { return removed_elsewhere_; }

    // Where a file that did not hold a history was moved by a save; empty when none was.
    const std::string& set_aside_path() const { return set_aside_path_; }

private:
    enum class ChangeKind { addition, removal, restoration };
    struct Change {
        ChangeKind kind = ChangeKind::addition;
        HistoryEntry entry;
        std::size_t shown_index = 0;  // for a removal: where the entry was shown; for a restoration: where it goes
    };

    // `missing_removals` (when given) counts the removals whose run `entries` no longer holds.
    static std::vector<HistoryEntry> apply(const std::vector<Change>& changes, std::vector<HistoryEntry> entries,
                                           std::size_t* missing_removals = nullptr);
    void save_locked(const std::string& file);
    // entries_: the read-only runs, then `own_entries`.
    void show(const std::vector<HistoryEntry>& own_entries);

    std::string path_;
    std::string read_only_path_;
    std::vector<HistoryEntry> read_only_entries_;
    std::string read_only_error_;
    std::vector<HistoryEntry> entries_;       // what the user sees: the read-only runs, the file's, pending changes
    std::uint64_t revision_ = 0;              // raised at every change of entries_
    std::vector<HistoryEntry> file_entries_;  // the file's runs as last read or written
    UnknownMembers file_members_;             // the document's unknown members, likewise
    std::vector<Change> pending_;
    bool load_failed_ = false;
    std::string load_error_;
    bool save_failed_ = false;
    std::string save_error_;
    bool removed_elsewhere_ = false;
    std::string set_aside_path_;
};

}  // namespace pyrelite
