#include "cli/record_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "history/history_store.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

TEST(RecordRun, AppendsTheResultWithTheProcessorName) {
    const fs::path dir = fs::temp_directory_path() / ("pyrelite-record-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "history.json").string();

    BenchmarkResult result{"multi", 812, 147.75, 16, "2026-12-15T04:05:06"};
    std::ostringstream said;
    ASSERT_TRUE(record_run(result, "Test CPU 9000", path, said));
    result.type = "single";
    ASSERT_TRUE(record_run(result, "Test CPU 9000", path, said));
    EXPECT_NE(said.str().find(path), std::string::npos) << "the user is told where the run went";

    HistoryStore store(path);
    store.load();
    ASSERT_EQ(store.entries().size(), 2u);
    const HistoryEntry& e = store.entries()[0];
    EXPECT_EQ(e.type, "multi");
    EXPECT_EQ(e.score, 812);
    EXPECT_EQ(e.time_seconds, 147.75);
    EXPECT_EQ(e.threads, 16);
    EXPECT_EQ(e.date, "2026-12-15T04:05:06");
    EXPECT_EQ(e.cpu, "Test CPU 9000");
    EXPECT_EQ(e.resolution_w, 1920);
    EXPECT_EQ(store.entries()[1].type, "single");
    fs::remove_all(dir);
}

TEST(RecordRun, UnwritableHistoryIsReportedAsAFailure) {
    std::ostringstream said;
    EXPECT_FALSE(record_run(BenchmarkResult{"single", 1, 1.0, 1, "2026-01-01T00:00:00"}, "cpu",
                            "/dev/null/pyrelite/history.json", said));  // no folder can exist under a device
    EXPECT_NE(said.str().find("not recorded"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace pyrelite
