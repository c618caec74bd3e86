#include "history/history_store.h"

#include "history/history_json.h"
#include "history/set_aside.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace pyrelite {
namespace {

// Some 250,000 runs: far beyond any real history, and small enough to read at once. Anything larger
// is not a history this program wrote.
constexpr std::size_t max_history_bytes = 64u << 20;

enum class FileState { absent, history, unusable };

struct HistoryFile {
    FileState state = FileState::absent;
    std::vector<HistoryEntry> entries;
    UnknownMembers members;
    std::string problem;  // why an unusable file is unusable, in words for people
};

std::string why_unreadable(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = path_from_utf8(path);
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return "it is not a regular file";
    }
    if (!error && std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size > max_history_bytes) return "it is larger than 64 MB";
    }
    return "it could not be read";
}

// Only a regular file of reasonable size is read: a FIFO or a device in its place would block or
// never end, and is unusable like any file that holds no history.
HistoryFile read_history_file(const std::string& path) {
    FileContent content = read_regular_file(path, max_history_bytes);
    if (content.status == FileReadStatus::absent) return {FileState::absent, {}, {}, {}};
    if (content.status == FileReadStatus::unreadable) return {FileState::unusable, {}, {}, why_unreadable(path)};
    ParsedHistory parsed = parse_history_text(content.bytes);
    switch (parsed.kind) {
    case HistoryTextKind::history:
        return {FileState::history, std::move(parsed.entries), std::move(parsed.unknown_members), {}};
    case HistoryTextKind::not_history:
        return {FileState::unusable, {}, {}, "it holds no list of runs"};
    case HistoryTextKind::malformed:
        break;
    }
    return {FileState::unusable, {}, {}, "it is not valid JSON, or a run in it holds a value of the wrong kind"};
}

// Among the runs equal to `entry`, the one nearest to where it was shown: with identical runs the
// order of the others still comes out as the user saw it. False when there is none.
bool remove_matching(std::vector<HistoryEntry>& entries, const HistoryEntry& entry, std::size_t shown_index) {
    auto best = entries.end();
    std::size_t best_distance = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!(*it == entry)) continue;
        const auto position = static_cast<std::size_t>(it - entries.begin());
        const std::size_t distance = position > shown_index ? position - shown_index : shown_index - position;
        if (best == entries.end() || distance < best_distance) {
            best = it;
            best_distance = distance;
        }
    }
    if (best == entries.end()) return false;
    entries.erase(best);
    return true;
}

}  // namespace

std::string why_runs_cannot_be_recorded(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::path folder = path_from_utf8(path).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const fs::file_status status = fs::status(folder, error);
        if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return utf8_from_path(folder) + " is not a folder, and no file can be made in it";
            break;
        }
        if (folder == folder.parent_path()) break;
    }
    return ownership_problem(path);
}

HistoryStore::HistoryStore(std::string path, std::string read_only_path)
    : path_(std::move(path)), read_only_path_(std::move(read_only_path)) {}

void HistoryStore::load() {
    HistoryFile file = read_history_file(path_);
    load_failed_ = file.state == FileState::unusable;
    load_error_ = std::move(file.problem);
    file_entries_ = std::move(file.entries);
    file_members_ = std::move(file.members);
    if (!read_only_path_.empty()) {
        HistoryFile read_only = read_history_file(read_only_path_);
        read_only_entries_ = std::move(read_only.entries);
        read_only_error_ = std::move(read_only.problem);
    }
    show(apply(pending_, file_entries_));
}

void HistoryStore::show(const std::vector<HistoryEntry>& own_entries) {
    entries_ = read_only_entries_;
    entries_.insert(entries_.end(), own_entries.begin(), own_entries.end());
    ++revision_;
}

void HistoryStore::save() {
    // The user's data directory may not exist yet; the executable's always does. Should creating it
    // fail, writing the file fails too, and says why.
    std::error_code ignored;
    std::filesystem::create_directories(path_from_utf8(path_).parent_path(), ignored);
    // A link is followed to the file it leads to, and that file's lock taken: every link to one history
    // then shares one lock.
    const std::string file = resolve_links(path_);
    const std::string lock_path = file + ".lock";
    FileLock lock(lock_path);
    save_failed_ = true;  // until the file holds the new content
    removed_elsewhere_ = false;
    if (!lock.held()) {
        std::error_code error;
        const auto status = std::filesystem::status(path_from_utf8(lock_path), error);
        save_error_ = "its lock file " + lock_path +
                      (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)
                           ? " is not a regular file"
                           : " could not be opened");
        if (const std::string problem = ownership_problem(lock_path); !problem.empty()) save_error_ += "; " + problem;
        return;
    }
    save_locked(file);
}

void HistoryStore::save_locked(const std::string& file) {
    // No other writer is at work now, so any temporary file of a writer that no longer runs is debris.
    remove_stale_temporaries(file);
    HistoryFile current = read_history_file(file);
    if (current.state == FileState::unusable) {
        load_error_ = current.problem;
        const std::string moved_to = set_aside(file);
        if (moved_to.empty()) {  // never write over what could not be kept
            save_error_ = "the file there holds no history (" + current.problem + ") and could not be moved aside";
            return;
        }
        set_aside_path_ = moved_to;
        load_failed_ = false;
        // What the file held at the last good read: our best knowledge of its runs.
        current.entries = file_entries_;
        current.members = file_members_;
    }
    std::size_t missing_removals = 0;
    std::vector<HistoryEntry> own_entries = apply(pending_, std::move(current.entries), &missing_removals);
    show(own_entries);
    removed_elsewhere_ = missing_removals > 0;
    // Lines end as the system's text files do (CRLF on Windows); reading accepts either.
    const std::string text = format_history_text(own_entries, native_line_break, current.members);
    if (!write_file_atomically(file, text, &save_error_)) {
        // Refused because another user owns the file (a save by root made it root's) or its folder:
        // say whose it is and how to take it back.
        if (const std::string problem = ownership_problem(file); !problem.empty()) save_error_ += "; " + problem;
        return;
    }
    file_entries_ = std::move(own_entries);
    file_members_ = std::move(current.members);
    pending_.clear();
    save_failed_ = false;
    save_error_.clear();
}

std::vector<HistoryEntry> HistoryStore::unsaved_runs() const {
    std::vector<HistoryEntry> runs;
    for (const Change& change : pending_) {
        if (change.kind != ChangeKind::removal) runs.push_back(change.entry);
    }
    return runs;
}

void HistoryStore::add(const HistoryEntry& entry) {
    const HistoryEntry stored = as_stored(entry);
    entries_.push_back(stored);
    ++revision_;
    pending_.push_back({ChangeKind::addition, stored, 0});
    save();
}

void HistoryStore::remove(std::size_t index) {
    if (index < read_only_count() || index >= entries_.size()) return;
    pending_.push_back({ChangeKind::removal, entries_[index], index - read_only_count()});
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    ++revision_;
    save();
}

void HistoryStore::restore(const HistoryEntry& entry, std::size_t index) {
    const HistoryEntry stored = as_stored(entry);
    const std::size_t at = std::clamp(index, read_only_count(), entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), stored);
    ++revision_;
    if (!pending_.empty() && pending_.back().kind == ChangeKind::removal && pending_.back().entry == stored) {
        // The deletion is still only here: withdrawing it leaves the file as it should be.
        pending_.pop_back();
        if (pending_.empty()) {
            save_failed_ = false;
            save_error_.clear();
            return;
        }
    } else {
        pending_.push_back({ChangeKind::restoration, stored, at - read_only_count()});
    }
    save();
}

std::int32_t HistoryStore::best_score(RunType type) const {
    std::int32_t best = 0;
    for (const HistoryEntry& entry : entries_) {
        if (entry.type == type && measured_by_this_version(entry) && figures_add_up(entry)) {
            best = std::max(best, entry.score);
        }
    }
    return best;
}

std::vector<HistoryEntry> HistoryStore::apply(const std::vector<Change>& changes, std::vector<HistoryEntry> entries,
                                              std::size_t* missing_removals) {
    for (const Change& change : changes) {
        switch (change.kind) {
            case ChangeKind::addition: entries.push_back(change.entry); break;
            case ChangeKind::removal:
                if (!remove_matching(entries, change.entry, change.shown_index) && missing_removals != nullptr) {
                    ++*missing_removals;
                }
                break;
            case ChangeKind::restoration: {
                const std::size_t at = std::min(change.shown_index, entries.size());
                entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), change.entry);
                break;
            }
        }
    }
    return entries;
}

}  // namespace pyrelite
