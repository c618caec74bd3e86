// One recorded benchmark run, as the results history keeps it and as history.json stores it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "bench/run_type.h"
#include "bench/run_verdict.h"
#include "bench/standard_image.h"

namespace pyrelite {

// Members of history.json that this version does not know, written by a newer one: each name with its
// value as compact JSON text. They are written back where they were read, so that a save by this
// version loses nothing that a newer one recorded.
using UnknownMembers = std::map<std::string, std::string>;

struct HistoryEntry {
    std::string date{};        // local end time of the run, "%Y-%m-%dT%H:%M:%S"
    std::string cpu{};         // processor name of the machine that ran it
    // None when the file names no type, or one this version does not know; that name is kept among
    // the unknown members and written back.
    std::optional<RunType> type{};
    std::int32_t score = 0;
    double time_seconds = 0.0;
    std::int32_t threads = 0;
    // The image the run rendered; a file that leaves them out means the standard one.
    std::int32_t resolution_w = standard_benchmark.width;
    std::int32_t resolution_h = standard_benchmark.height;
    std::int32_t samples = standard_benchmark.samples;
    // The version of the program that measured the run ("1.2.0"). Empty for a run recorded before 1.2,
    // when runs did not record it.
    std::string version{};
    UnknownMembers unknown_members{};  // of this run's object in the file

    bool operator==(const HistoryEntry&) const = default;
};

// Whether this version of the program measured the run. Only then is its score comparable with this
// version's: a new version may change the work that the score measures.
bool measured_by_this_version(const HistoryEntry& entry);

// Whether the run's figures add up, as every reader of results checks them (figures_problem): a
// hand-edited or damaged entry (a score of 2147483647 in 1e-300 s, a negative time) is listed, but
// never counted as a best score or in a median.
bool figures_add_up(const HistoryEntry& entry);

// The version that measured the run, as the history shows it: "1.2.0", or "<1.2" for a run recorded
// before runs recorded their version.
std::string version_label(const HistoryEntry& entry);

// "SC" or "MC", the run's type in the history's narrow column. A type this version does not know shows
// as "MC", which is what every run on more than one worker is.
const char* short_type_name(const HistoryEntry& entry);

// What the history records of a judged run: its entry when the verdict scored it, nothing otherwise.
// Both programs record what this version builds.
std::optional<HistoryEntry> history_entry_of(const FinishedRun& run, const RunVerdict& verdict);

// What version_label() of a run without a version means, in words for people.
inline constexpr const char* unrecorded_version_meaning = "<1.2: recorded before version 1.2, which did not record it";

}  // namespace pyrelite
