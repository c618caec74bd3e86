// The runs tests put in a history: one builder, so that a sample run means the same in every test. A
// test changes the members it is about (`run.cpu = "Other CPU"`) and leaves the rest as they are here.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "bench/records.h"
#include "history/history_entry.h"
#include "pyrelite_version.h"

namespace pyrelite::testing {

inline constexpr const char* recorded_run_date = "2024-05-06T07:08:09";

// A standard run of this version as both programs record it: on "Test CPU", one worker for a
// single-core run and eight for a multi-core one, in the time its score stands for (none for a score
// that is not positive, which no real run has).
inline HistoryEntry recorded_run(RunType type, std::int32_t score, std::string date = recorded_run_date) {
    // 120000 / score rounded, and a hair less where its score would come out one lower.
    double time = score > 0 ? 120000.0 / score : 0.0;
    while (score > 0 && compute_score(time) < score) time = std::nextafter(time, 0.0);
    return HistoryEntry{.date = std::move(date),
                        .cpu = "Test CPU",
                        .type = type,
                        .score = score,
                        .time_seconds = time,
                        .threads = type == RunType::single ? 1 : 8,
                        .version = program_version};
}

// A single-core run, for the tests where only the score tells runs apart.
inline HistoryEntry recorded_single_run(std::int32_t score) {
    return recorded_run(RunType::single, score);
}

}  // namespace pyrelite::testing
