// Cases of the runner's commands that only POSIX systems let a test arrange or check: a disk that is
// full (a resource limit on file sizes), the machine's host name as the C library gives it, an
// endless device given as a results file, and a FIFO named as a page to write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/history_command.h"
#include "cli/info_command.h"
#include "cli/report_command.h"
#include "results/result_files.h"
#include "support/file_size_limit.h"
#include "support/result_lines.h"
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

// The page goes to a regular file and nowhere else: not over a FIFO, a device or a link to one (as root,
// `-o /dev/null` would replace the machine's /dev/null), and never over one of its own inputs.
TEST(ReportCommand, ThePageNeverReplacesAnInputOrAnythingButARegularFile) {
    testing::ScratchDirectory dir;
    testing::write_text(dir.file("good.jsonl"), testing::json_lines_text({testing::run_line({})}));
    std::filesystem::create_symlink(dir.file("good.jsonl"), dir.file("alias.jsonl"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("fifo"), dir.file("to-fifo"));
    std::filesystem::create_directory(dir.file("folder"));
    const struct {
        std::string output;
        int status;
        const char* says;
    } cases[] = {
        {dir.file("good.jsonl"), 2, "the page would replace its own input"},
        {dir.file("alias.jsonl"), 2, "the page would replace its own input"},
        {dir.file("fifo"), 1, "not a regular file: a device, a FIFO or a folder is never replaced; -o - writes"},
        {dir.file("to-fifo"), 1, "not a regular file"},
        {dir.file("folder"), 1, "not a regular file"},
    };
    for (const auto& c : cases) {
        ReportOptions options{.files = {dir.file("good.jsonl")}, .output = c.output};
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(run_report_command(options, in, out, err), c.status) << c.output;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "") << c.output;
    }
    EXPECT_EQ(testing::read_text(dir.file("good.jsonl")), testing::json_lines_text({testing::run_line({})}));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("to-fifo")));
}

}  // namespace
}  // namespace pyrelite
