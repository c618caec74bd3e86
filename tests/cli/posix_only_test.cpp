// Cases of the runner's commands that only POSIX systems let a test arrange or check: a disk that is
// full (a resource limit on file sizes), the machine's host name as the C library gives it, and an
// endless device given as a results file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>

#include "cli/history_command.h"
#include "cli/info_command.h"
#include "results/result_files.h"
#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

// A full disk or quota, which even root cannot write past.
TEST(HistoryCommandOnAFullDisk, ADeletionThatCannotBeWrittenFailsAndKeepsTheFile) {
    const testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    const std::string two_runs =
        R"({"runs": [{"cpu": "Test CPU", "date": "2024-05-01T10:00:00", "score": 790, "type": "single"},)"
        R"({"cpu": "Test CPU", "date": "2024-05-02T11:00:00", "score": 905, "type": "multi"}]})";
    testing::write_text(path, two_runs);
    std::ostringstream out, err;
    int status = -1;
    {
        const testing::FileSizeLimit limit(64);  // the run left is longer
        status = run_history_command({.delete_number = 1}, path, out, err);
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("could not write " + path + " (File too large)"), std::string::npos) << err.str();
    EXPECT_EQ(testing::read_text(path), two_runs);
}

TEST(InfoCommandOnThisMachine, TheComputerNameIsTheHostName) {
    std::ostringstream out;
    ASSERT_EQ(run_info_command(true, out), 0);
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(nlohmann::json::parse(out.str())["computer_name"], host);
}

TEST(ResultFilesOnAnEndlessDevice, ReadingStopsAtTheFirstMebibyte) {
    std::istringstream no_input;
    EXPECT_EQ(read_results_file("/dev/zero", no_input).error.rfind("/dev/zero:1: a line longer than 1 MiB", 0), 0u);
}

}  // namespace
}  // namespace pyrelite
