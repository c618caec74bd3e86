// Each kind of record as a real command writes it, read back by `report` (and by `compare`, where the
// record holds runs): a member the writer renames, or a figure it writes of another kind, fails here
// before a user's `stress --json | pyrelite-cli report` rejects every line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/compare_command.h"
#include "cli/report_command.h"
#include "cli/run_command.h"
#include "cli/scaling_command.h"
#include "cli/stress_command.h"
#include "report/report_page.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using nlohmann::json;
using testing::ScratchDirectory;
using testing::write_text;

// Returns the values whose `event` member matches, in the order they were written, so that index i
// here pairs with index i of what the report read. An object with no such member counts as having
// an empty event and is passed over; a line that is not JSON makes parse throw, which fails the
// test.
std::vector<json> lines_of(const std::string& text, const std::string& event) {
    std::vector<json> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const json value = json::parse(line);
        if (value.value("event", "") == event) found.push_back(value);
    }
    return found;
}

// The command's --json output as a file, read by the report: every line taken, none called bad.
ReportInput report_of(const ScratchDirectory& dir, const std::string& output) {
    write_text(dir.file("out.jsonl"), output);
    std::istringstream in;
    ReportInput input = read_report_input({dir.file("out.jsonl")}, in);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(input.problems.empty()) << input.problems.front();
    return input;
}

// The page's embedded values read back as the output they were made from.
ReportInput page_read_back(const ScratchDirectory& dir, const ReportInput& input) {
    // Written beside out.jsonl, not over it: a test may still read the command's own output after
    // this.
    write_text(dir.file("page.html"), report_page(input));
    std::istringstream in;
    ReportInput again = read_report_input({dir.file("page.html")}, in);
    EXPECT_TRUE(again.problems.empty()) << again.problems.front();
    return again;
}

TEST(RecordsEndToEnd, StressOutputIsReadBackByTheReportAndFromItsPage) {
    StressOptions options;
    options.threads = 2;
    options.json = true;
    options.tile_order = {0, 1, 2, 3};  // quick sky tiles
    // Has to be one of the tiles in tile_order, or no mismatch would arise and the status of 3
    // expected below would not come.
    options.corrupt_tile = 2;           // a wrong tile, so that a mismatch line is written too
    options.stop_after_tiles = 4;
    options.status_interval = std::chrono::milliseconds(100);
    // Fixed readings in place of the machine's, so that 64.5 can be looked for in the last status.
    options.read_sensors = [] { return CpuSensors{3100.0, 64.5}; };
    std::ostringstream out, err;
    ASSERT_EQ(run_stress_command(options, out, err), 3) << err.str();

    ScratchDirectory dir;
    const ReportInput input = report_of(dir, out.str());
    ASSERT_EQ(input.stress_tests.size(), 1u);
    const StressTest& test = input.stress_tests[0];
    // These lines are parsed straight from the output, without the report's reader. Turning the
    // reader's structures back into JSON and comparing them with these lines shows a member that
    // was lost, renamed or changed on the way in.
    const std::vector<json> statuses = lines_of(out.str(), "status"), mismatches = lines_of(out.str(), "mismatch");
    ASSERT_FALSE(statuses.empty());
    ASSERT_FALSE(mismatches.empty());
    // The counts must agree before the loops below, which index both lists with the same i.
    ASSERT_EQ(test.statuses.size(), statuses.size());
    ASSERT_EQ(test.wrong_tiles.size(), mismatches.size());
    for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(stress_status_json(test.statuses[i]), statuses[i]);
    for (std::size_t i = 0; i < mismatches.size(); ++i) {
        EXPECT_EQ(tile_mismatch_json(test.wrong_tiles[i]), mismatches[i]);
    }
    EXPECT_EQ(test.wrong_tiles[0].tile, 2);
    EXPECT_EQ(test.statuses.back().sensors.hottest_celsius, 64.5);
    ASSERT_TRUE(test.summary);
    // at(0) throws when no summary line was written, so a missing line fails the test where [0]
    // would be undefined behaviour.
    EXPECT_EQ(stress_summary_json(*test.summary), lines_of(out.str(), "summary").at(0));
    EXPECT_EQ(test.summary->result, "fail");

    // The second trip, from output to page and back. Statuses and summary are compared as
    // structures, the wrong tile through its JSON.
    const ReportInput again = page_read_back(dir, input);
    ASSERT_EQ(again.stress_tests.size(), 1u);
    EXPECT_EQ(again.stress_tests[0].statuses, test.statuses);
    EXPECT_EQ(again.stress_tests[0].summary, test.summary);
    ASSERT_EQ(again.stress_tests[0].wrong_tiles.size(), test.wrong_tiles.size());
    EXPECT_EQ(tile_mismatch_json(again.stress_tests[0].wrong_tiles[0]), mismatches[0]);
}

TEST(RecordsEndToEnd, ScalingOutputIsReadBackByTheReportAndFromItsPage) {
    ScalingOptions options;
    options.seconds = 1.0;
    options.json = true;
    // Two thread counts give the two points expected below, one line of output each.
    options.threads = {1, 2};
    options.tile_order = {0};
    // Given by hand, so that the test does not depend on the processors of the machine it runs on.
    options.machine = MachineShape{2, 2, 2, {}};
    std::ostringstream out, err;
    ASSERT_EQ(run_scaling_command(options, out, err), 0) << err.str();

    ScratchDirectory dir;
    const ReportInput input = report_of(dir, out.str());
    ASSERT_EQ(input.sweeps.size(), 1u);
    const std::vector<json> points = lines_of(out.str(), "point");
    ASSERT_EQ(input.sweeps[0].points.size(), 2u);
    ASSERT_EQ(points.size(), 2u);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(scaling_point_json(input.sweeps[0].points[i]), points[i]);
    ASSERT_TRUE(input.sweeps[0].summary);
    EXPECT_EQ(scaling_summary_json(*input.sweeps[0].summary), lines_of(out.str(), "summary").at(0));

    const ReportInput again = page_read_back(dir, input);
    ASSERT_EQ(again.sweeps.size(), 1u);
    EXPECT_EQ(again.sweeps[0].points, input.sweeps[0].points);
    EXPECT_EQ(again.sweeps[0].summary, input.sweeps[0].summary);
}

TEST(RecordsEndToEnd, ARepeatedRunsOutputIsReadBackByTheReportAndByCompare) {
    RunOptions options;
    options.mode = RunMode::single;
    // A tiny image with few samples is quick, and as it is not the standard one its runs carry no
    // score. That is why they are judged by time below and why compare does not rank them.
    options.width = 32;
    options.height = 32;
    options.samples = 2;
    options.repeat = 2;
    options.json = true;
    // Keeps the test's runs out of the history of whoever runs it.
    options.record_history = false;
    options.environment_warnings = false;
    std::ostringstream out, err;
    ASSERT_EQ(run_benchmark_command(options, out, err), 0) << err.str();

    ScratchDirectory dir;
    const ReportInput input = report_of(dir, out.str());
    // Two repeats of one type make one series holding both runs, while the plain list of runs
    // holds them as well.
    ASSERT_EQ(input.series.size(), 1u);
    EXPECT_EQ(input.runs.size(), 2u);
    const json summary = lines_of(out.str(), "summary").at(0);
    ASSERT_EQ(summary["types"].size(), 1u);
    // Without scores the judged values are the times. Comparing doubles exactly works because the
    // JSON library writes enough digits for each to read back as the same value.
    EXPECT_EQ(judged_values(input.series[0].runs), summary["types"][0]["times_seconds"].get<std::vector<double>>());
    const std::optional<RepeatSummary> read = read_repeat_summary(summary);
    ASSERT_TRUE(read);
    EXPECT_EQ(repeat_summary_json(*read), summary) << "the summary reads back member for member";

    const ReportInput again = page_read_back(dir, input);
    ASSERT_EQ(again.series.size(), 1u);
    EXPECT_EQ(again.series[0].runs, input.series[0].runs);

    // compare takes the runs and passes over the summary, as it does every record of another kind.
    CompareOptions compare;
    // The file report_of wrote above; it still holds the command's output, as the page went to
    // another name.
    compare.files = {dir.file("out.jsonl")};
    compare.format = CompareFormat::json;
    std::istringstream in;
    std::ostringstream compared, compare_err;
    EXPECT_EQ(run_compare_command(compare, in, compared, compare_err), 0) << compare_err.str();
    EXPECT_EQ(json::parse(compared.str())["not_ranked"].size(), 2u) << "custom runs are shown, not ranked";
}

}  // namespace
}  // namespace pyrelite
