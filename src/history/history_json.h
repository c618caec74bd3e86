// The text of history.json: one JSON object whose member "runs" holds one object per recorded run,
// oldest first, each with the fields of HistoryEntry under their own names: the nine of every run and
// "version", which runs recorded before 1.2 lack.
#pragma once

#include "history/history_entry.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace pyrelite {

enum class HistoryTextKind {
    history,      // an object with a "runs" array whose every element was read
    not_history,  // well-formed JSON, but no "runs" array: nothing in it is a run
    malformed,    // not JSON, a run that is not an object or holds a value its field cannot take, or
                  // members nested deeper than any history (see parse_history_text)
};

struct ParsedHistory {
    HistoryTextKind kind = HistoryTextKind::malformed;
    std::vector<HistoryEntry> entries;  // empty unless kind is history: a file is read whole or not at all
    UnknownMembers unknown_members;     // the document's own, beside "runs"
};

// Reads the first JSON value of `text`; whatever follows it is never looked at. Missing members keep
// HistoryEntry's defaults. Integer fields take any number (fraction cut toward zero, values beyond
// the 32-bit range clamped to it) or a boolean (0 or 1); time_seconds takes any number; the four
// texts take only strings. Members of other names are kept as unknown members, of the document or of
// their run; one that nests arrays and objects more than 64 levels deep makes the text malformed
// (writing it back would recurse as deep, and no history holds such a thing).
ParsedHistory parse_history_text(std::string_view text);

// One element of a document's "runs", read by the same rules. False when it is not an object or holds
// a value its field cannot take. For readers that keep the good runs of a damaged file, where the store
// itself reads a file whole or not at all.
bool read_history_run(const nlohmann::json& run, HistoryEntry& entry);

// The document for `entries`, with `document_members` beside "runs" and each run's unknown members in
// its object: keys sorted, indented by 2 spaces, lines ended by `line_break`, no line break after the
// closing brace. Text that is not valid UTF-8 is written with U+FFFD in place of each bad sequence.
// (Strings never hold a raw line break: JSON escapes it.) An unknown member that is not JSON text, or
// that bears a name the program uses itself, is left out.
std::string format_history_text(const std::vector<HistoryEntry>& entries, std::string_view line_break = "\n",
                                const UnknownMembers& document_members = {});

// One run as the object that a file's "runs" holds for it, on one line: what a person can paste into
// a history file to recover a run that could not be saved.
std::string format_run_line(const HistoryEntry& entry);

// `entry` exactly as the file will hold it once written, so that what the program shows after a save
// equals what it reads back: invalid UTF-8 replaced, a time that JSON cannot hold (infinite or NaN)
// recorded as 0.
HistoryEntry as_stored(HistoryEntry entry);

}  // namespace pyrelite
