/*
 * Records runs into a history file in a scratch folder and judges record_run from three sides: its
 * return value, the text it writes for the user, and what a separate HistoryStore loads back from
 * the file.
 */
#include "cli/record_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "history/history_store.h"
#include "support/recorded_runs.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using testing::recorded_run;

TEST(RecordRun, AppendsTheEntriesAndSaysWhere) {
    const testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");

    std::ostringstream said;
    ASSERT_TRUE(record_run(recorded_run(RunType::multi, 812), path, said));
    // The same path a second time: this entry has to land after the first one, not replace it,
    // since the stored order is compared below.
    ASSERT_TRUE(record_run(recorded_run(RunType::single, 300), path, said));
    EXPECT_NE(said.str().find(path), std::string::npos) << "the user is told where the run went";

    HistoryStore store(path);
    store.load();
    EXPECT_EQ(store.entries(),
              (std::vector<HistoryEntry>{recorded_run(RunType::multi, 812), recorded_run(RunType::single, 300)}));
}

TEST(RecordRun, UnwritableHistoryIsReportedAsAFailure) {
    const testing::ScratchDirectory dir;
    testing::write_text(dir.file("plain"), "");
    std::ostringstream said;
    // No folder can exist under a file, on any system.
    EXPECT_FALSE(record_run(recorded_run(RunType::single, 1), dir.file("plain/pyrelite/history.json"), said));
    EXPECT_NE(said.str().find("not recorded"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace pyrelite
