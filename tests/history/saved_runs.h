// A look at what a history file holds, for the tests of saving.
#pragma once

#include "history/history_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pyrelite::testing {

// The runs of the history file at `path`, which must load.
inline std::vector<HistoryEntry> runs_in(const std::string& path) {
    HistoryStore reader(path);
    reader.load();
    EXPECT_FALSE(reader.load_failed()) << path;
    return reader.entries();
}

}  // namespace pyrelite::testing
