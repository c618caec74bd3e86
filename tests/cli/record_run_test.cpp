#include "cli/record_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "history/history_store.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

HistoryEntry entry(RunType type, std::int32_t score) {
    HistoryEntry e;
    e.date = "2026-12-15T04:05:06";
    e.cpu = "Test CPU 9000";
    e.type = type;
    e.score = score;
    e.time_seconds = 147.75;
    e.threads = 16;
    return e;
}

TEST(RecordRun, AppendsTheEntriesAndSaysWhere) {
    const testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");

    std::ostringstream said;
    ASSERT_TRUE(record_run(entry(RunType::multi, 812), path, said));
    ASSERT_TRUE(record_run(entry(RunType::single, 300), path, said));
    EXPECT_NE(said.str().find(path), std::string::npos) << "the user is told where the run went";

    HistoryStore store(path);
    store.load();
    EXPECT_EQ(store.entries(), (std::vector<HistoryEntry>{entry(RunType::multi, 812), entry(RunType::single, 300)}));
}

TEST(RecordRun, UnwritableHistoryIsReportedAsAFailure) {
    const testing::ScratchDirectory dir;
    testing::write_text(dir.file("plain"), "");
    std::ostringstream said;
    // No folder can exist under a file, on any system.
    EXPECT_FALSE(record_run(entry(RunType::single, 1), dir.file("plain/pyrelite/history.json"), said));
    EXPECT_NE(said.str().find("not recorded"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace pyrelite
