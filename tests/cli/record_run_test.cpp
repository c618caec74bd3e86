#include "cli/record_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "history/history_store.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

HistoryEntry entry(const char* type, std::int32_t score) {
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
    const fs::path dir = fs::temp_directory_path() / ("pyrelite-record-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "history.json").string();

    std::ostringstream said;
    ASSERT_TRUE(record_run(entry("multi", 812), path, said));
    ASSERT_TRUE(record_run(entry("single", 300), path, said));
    EXPECT_NE(said.str().find(path), std::string::npos) << "the user is told where the run went";

    HistoryStore store(path);
    store.load();
    EXPECT_EQ(store.entries(), (std::vector<HistoryEntry>{entry("multi", 812), entry("single", 300)}));
    fs::remove_all(dir);
}

TEST(RecordRun, UnwritableHistoryIsReportedAsAFailure) {
    std::ostringstream said;
    EXPECT_FALSE(record_run(entry("single", 1), "/dev/null/pyrelite/history.json", said));  // no folder can exist under a device
    EXPECT_NE(said.str().find("not recorded"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace pyrelite
