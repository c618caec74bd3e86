// The exit statuses as scripts read them: the README's table is the runner's own, row for row, and each
// command's help names the statuses it returns.
#include "cli/exit_status.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_data.h"

namespace pyrelite {
namespace {

// The rows of the README's table after "Exit statuses", each as "| status | meaning | commands |".
std::vector<std::string> readme_rows() {
    std::ifstream readme(testing::test_data_dir() / ".." / ".." / "README.md");
    std::vector<std::string> rows;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("Exit statuses")) in_table = true;
        if (!in_table || !line.starts_with("| ")) {
            if (in_table && !rows.empty()) break;
            continue;
        }
        if (!line.starts_with("| Status")) rows.push_back(line);
    }
    return rows;
}

TEST(ExitStatus, TheReadmeTableIsTheRunnersOwn) {
    std::vector<std::string> expected;
    for (const exit_status::Meaning& m : exit_status::meanings) {
        expected.push_back("| " + std::to_string(m.status) + " | " + m.meaning + " | " + m.commands + " |");
    }
    EXPECT_EQ(readme_rows(), expected);
}

TEST(ExitStatus, EachCommandsFooterNamesTheStatusesItReturns) {
    const struct {
        const char* command;
        const char* named;
        const char* not_named;
    } cases[] = {
        {"compare", "; 4 a machine scored significantly below the baseline", "; 130 "},
        {"stress", "; 3 the image differs from the reference", "; 4 "},
        {"info", "Exit status: 0 success; 1 a failure", "; 130 "},
        {"verify", "; 130 cancelled", "; 4 "},
    };
    for (const auto& c : cases) {
        const std::string footer = exit_status::footer(c.command);
        EXPECT_NE(footer.find(c.named), std::string::npos) << c.command << ": " << footer;
        EXPECT_EQ(footer.find(c.not_named), std::string::npos) << c.command << ": " << footer;
        EXPECT_TRUE(footer.ends_with(".")) << footer;
    }
    EXPECT_FALSE(exit_status::returned_by(exit_status::meanings[3], "run-ish"));
}

}  // namespace
}  // namespace pyrelite
