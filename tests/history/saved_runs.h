// Runs to record and a look at what a file holds, for the tests of saving.
#pragma once

#include "history/history_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pyrelite::testing {

inline HistoryEntry single_run(std::int32_t score) {
    return HistoryEntry{.date = "2024-05-06T07:08:09", .cpu = "Test CPU", .type = RunType::single, .score = score};
}

// The runs of the history file at `path`, which must load.
inline std::vector<HistoryEntry> runs_in(const std::string& path) {
    HistoryStore reader(path);
    reader.load();
    EXPECT_FALSE(reader.load_failed()) << path;
    return reader.entries();
}

}  // namespace pyrelite::testing
