// The scaling sweep: which worker counts it measures on machines of many shapes, the worker counts a
// user may type, and the stop at a wrong tile.
#include "cli/scaling_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/time_estimate.h"

namespace pyrelite {
namespace {

// Both ends are included: range(12, 19) gives the eight numbers 12 to 19. A first above last gives
// an empty list.
std::vector<std::int32_t> range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> r;
    for (std::int32_t p = first; p <= last; ++p) r.push_back(p);
    return r;
}

TEST(ScalingPlan, CountsForMachinesOfManyShapes) {
    // Twelve and eight logical processors, together the 20 threads of the hybrid machine below.
    // The lists do not overlap.
    const CoreType performance{"performance", range(0, 11)}, efficiency{"efficiency", range(12, 19)};
    struct Case {
        const char* name;
        MachineShape machine;
        std::vector<std::int32_t> typed;
        std::vector<ScalingPoint> expected;
        bool smt_uplift;
    };
    // With nothing typed, the plan doubles from 1 while it stays within the usable processors,
    // then adds the core count and the full count where doubling missed them, in rising order
    // without repeats. For 20 threads on 14 cores, doubling gives 1, 2, 4, 8, 16; 14 and 20 join
    // them, and one single-worker point for each core type follows with that type's processors.
    // Typed counts replace all this except the base point of 1: 4, 3, 2, 3 become 1, 2, 3, 4, with
    // no core type points.
    const std::vector<Case> cases = {
        {"2 cores", {2, 2, 2, {}}, {}, {{1, {}, {}}, {2, {}, {}}}, false},
        {"8 cores, 16 threads",
         {16, 16, 8, {}},
         {},
         {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}, {8, {}, {}}, {16, {}, {}}},
         true},
        {"hybrid 6P+8E: 20 threads, 14 cores, one worker on each core type",
         {20, 20, 14, {performance, efficiency}},
         {},
         {{1, {}, {}},
          {2, {}, {}},
          {4, {}, {}},
          {8, {}, {}},
          {14, {}, {}},
          {16, {}, {}},
          {20, {}, {}},
          {1, "performance", range(0, 11)},
          {1, "efficiency", range(12, 19)}},
         true},
        {"128 threads in two groups of 64, 64 cores",
         {128, 128, 64, {}},
         {},
         {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}, {8, {}, {}}, {16, {}, {}}, {32, {}, {}}, {64, {}, {}}, {128, {}, {}}},
         true},
        {"an affinity of 3 processors on 8 cores, 16 threads: no uplift to tell",
         {3, 16, 8, {}},
         {},
         {{1, {}, {}}, {2, {}, {}}, {3, {}, {}}},
         false},
        {"unknown core count", {6, 6, 0, {}}, {}, {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}, {6, {}, {}}}, false},
        {"typed counts, beyond the processors too; 1 is the base",
         {2, 2, 2, {performance, efficiency}},
         {4, 3, 2, 3},
         {{1, {}, {}}, {2, {}, {}}, {3, {}, {}}, {4, {}, {}}},
         false},
        {"typed counts with the core and full counts show the uplift",
         {16, 16, 8, {}},
         {16, 8},
         {{1, {}, {}}, {8, {}, {}}, {16, {}, {}}},
         true},
    };
    // The uplift needs a point at the core count and another at the full thread count, as with 8
    // and 16. It is false where the two are equal, where the core count is unknown (0), and where
    // an affinity of 3 leaves 8 workers out of the plan.
    for (const Case& c : cases) {
        const ScalingPlan plan = scaling_plan(c.machine, c.typed);
        EXPECT_EQ(plan.points, c.expected) << c.name;
        EXPECT_EQ(plan.smt_uplift, c.smt_uplift) << c.name;
    }
}

// The parser only splits and checks. Sorting and removing repeats belong to scaling_plan, so "2,1"
// must come back in the order typed.
TEST(ScalingThreadList, AcceptsCountsAndNamesWhatIsWrong) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> expected;  // empty: refused
    };
    // The refused rows cover an empty text, a zero, an empty place in the middle or at the end, a
    // wrong separator, a fraction, a letter, a negative, and 1025, one above the limit passed
    // below.
    const std::vector<Case> cases = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {"8", {8}},
        {"2,1", {2, 1}},
        {"", {}},
        {"0,1", {}},
        {"1,,2", {}},
        {"1,2,", {}},
        {"1;2", {}},
        {"1.5", {}},
        {"1,x", {}},
        {"1025", {}},
        {"-1", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> counts;
        std::string error;
        const bool ok = parse_thread_list(c.text, 1024, counts, error);
        // The empty list doubles as the mark of a refusal, which works because an accepted text
        // holds at least one count.
        EXPECT_EQ(ok, !c.expected.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(counts, c.expected) << c.text;
        } else {
            // The message quotes the whole text as typed, not just the bad part; for the empty
            // text it ends in ''.
            EXPECT_EQ(error, std::string("--threads takes worker counts from 1 to 1024 separated by commas, not '") +
                                 c.text + "'");
        }
    }
}

// A quick sky tile, corrupted on every rendering: the first point's first tile stops the sweep.
TEST(ScalingCommand, AWrongTileStopsTheSweepWithStatus3) {
    ScalingOptions options;
    options.seconds = 1.0;
    options.json = true;
    // The corrupted tile is the only one in the order, so the first tile checked is already wrong.
    options.tile_order = {1};
    options.corrupt_tile = 1;
    // Two processors plan two points, 1 and 2 workers. Without a second point, the check that
    // "[2/2]" never appears would prove nothing.
    options.machine = MachineShape{2, 2, 2, {}};
    std::ostringstream out, err;
    EXPECT_EQ(run_scaling_command(options, out, err), 3);
    EXPECT_NE(err.str().find("WRONG TILE"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("tile 1 (row 0, column 1)"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("FAIL: this machine computed wrong results under load"), std::string::npos);
    EXPECT_EQ(err.str().find("[2/2]"), std::string::npos) << "no point after the wrong tile";
    // Parsing the whole output as one document also proves that the summary stands alone, since a
    // second JSON line would make parse throw.
    const nlohmann::json summary = nlohmann::json::parse(out.str());  // no point line: none was measured
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["result"], "fail");
    EXPECT_FALSE(summary["version"].get<std::string>().empty());
}

// A sweep that cannot measure ends with status 1 and the result "error", so a script can tell it
// from status 3, where the machine computed a wrong tile.
TEST(ScalingCommand, WorkersThatCannotStartStopTheSweepWithStatus1) {
    ScalingOptions options;
    options.seconds = 1.0;
    options.json = true;
    options.tile_order = {2040};  // the standard image has tiles 0 to 2039: no worker can start
    options.machine = MachineShape{2, 2, 2, {}};
    std::ostringstream out, err;
    EXPECT_EQ(run_scaling_command(options, out, err), 1);
    // On a line of its own, after the point's line of progress.
    EXPECT_NE(err.str().find("1 worker...\npyrelite-cli: the sweep stopped: tile 2040 is not a tile of the standard image\n"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("[2/2]"), std::string::npos) << "no point after the failed one";
    const nlohmann::json summary = nlohmann::json::parse(out.str());
    EXPECT_EQ(summary["result"], "error");
}

TEST(ScalingCommand, APointCountsItsTilesByTheirWeight) {
    ScalingOptions options;
    options.seconds = 1.0;
    options.json = true;
    options.tile_order = {0};  // one sky tile, again and again
    // One processor gives a plan of one point, so the output is a point line followed by the
    // summary line.
    options.machine = MachineShape{1, 1, 1, {}};
    std::ostringstream out, err;
    // Fatal on failure, because the parsing below needs both lines.
    ASSERT_EQ(run_scaling_command(options, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string point_line, summary_line;
    std::getline(lines, point_line);
    std::getline(lines, summary_line);
    const nlohmann::json point = nlohmann::json::parse(point_line), summary = nlohmann::json::parse(summary_line);
    EXPECT_EQ(point["workers"], 1);
    EXPECT_GE(point["tiles_checked"].get<std::int64_t>(), 1);
    // With one tile repeated, the weighted count is the number of tiles times that tile's weight.
    // The tolerance allows for rounding in a sum of many equal terms.
    EXPECT_NEAR(point["weighted_tiles"].get<double>(), point["tiles_checked"].get<double>() * standard_tile_weight(0),
                1e-9);
    EXPECT_GE(point["seconds"].get<double>(), 1.0);
    EXPECT_NEAR(point["weighted_tiles_per_second"].get<double>(),
                point["weighted_tiles"].get<double>() / point["seconds"].get<double>(), 1e-9);
    // The one-worker point is the base it is compared with, so both ratios are a number divided by
    // itself and come out as exactly 1.
    EXPECT_DOUBLE_EQ(point["speed_up"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(point["efficiency"].get<double>(), 1.0);
    EXPECT_EQ(summary["result"], "complete");
    // With one thread on one core there is no pair of points to compare, so the member is absent
    // rather than zero or null.
    EXPECT_FALSE(summary.contains("smt_uplift"));
    EXPECT_NE(err.str().find("A profile, not a score."), std::string::npos) << err.str();
}

TEST(ScalingCommand, RefusesAPointTimeOutOfRange) {
    // 0.5 and 3601 lie just outside the accepted range of 1 to 3600 on either side; zero and a
    // negative time are refused with the same message.
    for (double seconds : {0.0, 0.5, -1.0, 3601.0}) {
        ScalingOptions options;
        options.seconds = seconds;
        options.machine = MachineShape{2, 2, 2, {}};
        std::ostringstream out, err;
        EXPECT_EQ(run_scaling_command(options, out, err), 2) << seconds;
        EXPECT_NE(err.str().find("--seconds must be from 1 to 3600"), std::string::npos) << err.str();
        // The refusal goes to the error stream alone, so a reader of the standard output gets
        // nothing to parse.
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace pyrelite
