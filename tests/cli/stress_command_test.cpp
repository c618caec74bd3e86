// The stability test as its user and a script see it: status lines, a wrong tile reported at once and
// named, the summary, and the exit statuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/stress_command.h"

namespace pyrelite {
namespace {

using nlohmann::json;

// Splits the output into its JSON lines. A line that is not JSON makes parse throw and fails the
// test, so text meant for people cannot slip into this stream unnoticed. Callers that take back()
// rely on at least one line.
std::vector<json> json_lines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// Keeps the lines of one kind in their order of output. The lines are const, so looking up "event"
// cannot insert it: every line passed in must have that member.
std::vector<json> events(const std::vector<json>& lines, const std::string& kind) {
    std::vector<json> found;
    for (const json& j : lines) {
        if (j["event"] == kind) found.push_back(j);
    }
    return found;
}

// `count` of the machine's `machine` logical processors, as this process may use them.
UsableProcessors stress_processors(std::int32_t count, std::int32_t machine) {
    // The two numbers are set apart because they may differ: a process can be held to 4 processors
    // of a machine with 6000.
    UsableProcessors processors;
    processors.count = count;
    processors.machine = machine;
    return processors;
}

// A short test on quick sky tiles, reading made-up sensors.
StressOptions quick_options(CpuSensors sensors = {}) {
    // The base the tests alter: two workers over four tiles, stopped after six, so some tile has
    // to come round again. The five minutes are only an upper bound that the tile limit should
    // beat by far.
    StressOptions o;
    o.threads = 2;
    o.minutes = 5;
    o.json = true;
    o.tile_order = {0, 1, 2, 3};
    o.stop_after_tiles = 6;
    o.status_interval = std::chrono::milliseconds(200);
    // The lambda holds its own copy of the readings, so it stays valid after this function returns
    // and gives the same values at every call.
    o.read_sensors = [sensors] { return sensors; };
    return o;
}

TEST(StressCommand, AWrongTileIsReportedAtOnceNamedAndFailsWithStatus3) {
    StressOptions options = quick_options();
    options.corrupt_tile = 1;
    std::ostringstream out, err;
    EXPECT_EQ(run_stress_command(options, out, err), 3);

    const std::vector<json> lines = json_lines(out.str());
    const std::vector<json> mismatches = events(lines, "mismatch");
    // Fatal on failure, because the lines below read the first element.
    ASSERT_FALSE(mismatches.empty()) << out.str();
    EXPECT_EQ(mismatches[0]["tile"], 1);
    // Two workers are numbered from 0, and either may be the one that draws tile 1.
    EXPECT_TRUE(mismatches[0]["worker"] == 0 || mismatches[0]["worker"] == 1);
    EXPECT_TRUE(mismatches[0]["logical_processor"].is_number());
    // Reported when found, not at the end: the summary comes last.
    EXPECT_EQ(lines.back()["event"], "summary");
    EXPECT_EQ(lines.back()["result"], "fail");
    // The summary's count must agree with the lines already written: one mismatch line for each
    // error, including repeats of the same tile.
    EXPECT_EQ(lines.back()["errors"], static_cast<std::int64_t>(mismatches.size()));
    // At least six rather than exactly six, because tiles still being rendered when the limit is
    // reached may count too.
    EXPECT_GE(lines.back()["tiles_checked"], 6);

    const std::string human = err.str();
    EXPECT_NE(human.find("WRONG TILE at "), std::string::npos) << human;
    EXPECT_NE(human.find(": tile 1 (row 0, column 1) differs from the reference; worker "), std::string::npos) << human;
    EXPECT_NE(human.find("FAIL: "), std::string::npos) << human;
}

TEST(StressCommand, StopOnErrorEndsAtTheFirstWrongTile) {
    StressOptions options = quick_options();
    // Tile 0 is the first in the order, so the error comes early.
    options.corrupt_tile = 0;
    options.stop_after_tiles = 0;  // only the error can end it before its five minutes
    options.stop_on_error = true;
    std::ostringstream out, err;
    EXPECT_EQ(run_stress_command(options, out, err), 3);
    const std::vector<json> lines = json_lines(out.str());
    EXPECT_EQ(lines.back()["result"], "fail");
    // Far below the 300 seconds the options allow, so only the stop on error explains it, yet wide
    // enough for a slow machine.
    EXPECT_LT(lines.back()["elapsed_seconds"].get<double>(), 120.0);
}

TEST(StressCommand, EveryTileMatchingPassesWithStatusLinesAndTheMachineSensors) {
    std::ostringstream out, err;
    EXPECT_EQ(run_stress_command(quick_options({2600.0, 78.5}), out, err), 0) << err.str();
    const std::vector<json> lines = json_lines(out.str());
    const std::vector<json> statuses = events(lines, "status");
    ASSERT_FALSE(statuses.empty());
    // The JSON carries the made-up readings unrounded, 78.5 included, while the text for people
    // shows whole numbers.
    EXPECT_EQ(statuses.back()["average_clock_mhz"], 2600.0);
    EXPECT_EQ(statuses.back()["hottest_cpu_celsius"], 78.5);
    EXPECT_EQ(statuses.back()["errors"], 0);
    EXPECT_TRUE(events(lines, "mismatch").empty());
    EXPECT_EQ(lines.back()["result"], "pass");
    EXPECT_EQ(lines.back()["workers"], 2);
    // 78.5 lies midway between two whole numbers and is shown as 78, the even one.
    EXPECT_NE(err.str().find("clock 2600 MHz  hottest 78 \u00b0C"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("PASS: every tile matched"), std::string::npos) << err.str();
}

// The verdict and the rates of a test's end: the tiles finished after the last was begun count, and a
// test that checked nothing says so and fails rather than passing.
TEST(StressCommand, OnlyATestThatCheckedTilesPassesAndEveryTileCountsInTheRate) {
    struct Case {
        const char* name;
        double minutes;
        int status;
        const char* result;
        const char* verdict;  // in the human text
    } cases[] = {
        {"tile limit", 5.0, 0, "pass", "PASS: every tile matched"},
        {"no time at all", 1e-300, 1, "nothing_checked",
         "NOTHING CHECKED: the test ended before its first tile was finished"},
    };
    for (const Case& c : cases) {
        StressOptions options = quick_options();
        options.minutes = c.minutes;
        std::ostringstream out, err;
        EXPECT_EQ(run_stress_command(options, out, err), c.status) << c.name << "\n" << err.str();
        const json summary = json_lines(out.str()).back();
        EXPECT_EQ(summary["result"], c.result) << c.name;
        const auto tiles = summary["tiles_checked"].get<double>();
        // Rate times elapsed time must give back the tile count: 6 tiles in 2 seconds are 3 per
        // second. When nothing was checked the tolerance is zero too, so the product must be
        // exactly 0.
        EXPECT_NEAR(summary["tiles_per_second"].get<double>() * summary["elapsed_seconds"].get<double>(), tiles,
                    1e-9 * tiles)
            << c.name << ": the average rate leaves tiles out";
        EXPECT_NE(err.str().find(c.verdict), std::string::npos) << c.name << "\n" << err.str();
        if (c.status != 0) {
            // A script or a person searching for PASS must not find it anywhere in the text of a
            // failed test.
            EXPECT_EQ(err.str().find("PASS"), std::string::npos) << c.name << "\n" << err.str();
        }
    }
}

TEST(StressCommand, ATestWhoseWorkersCannotStartFailsWithStatus1AndSaysWhy) {
    StressOptions options = quick_options();
    // Tile 0 is valid, so a single bad number is enough to refuse the whole order.
    options.tile_order = {0, 2040};  // the standard image has tiles 0 to 2039
    options.json = true;
    std::ostringstream out, err;
    EXPECT_EQ(run_stress_command(options, out, err), 1);
    EXPECT_NE(err.str().find("pyrelite-cli: the stress test could not start: tile 2040 is not a tile of the standard "
                             "image\n"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("PASS"), std::string::npos) << err.str();
    // Scripts still get the summary every test ends with.
    const nlohmann::json summary = nlohmann::json::parse(out.str());
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["result"], "error");
    EXPECT_EQ(summary["tiles_checked"], 0);
}

TEST(StressCommand, StatusLineShowsOnlyWhatIsKnown) {
    struct Case {
        StressStatus status;
        std::string expected;
    };
    // The rows follow the life of a test. At 20 seconds there is no first minute to compare with,
    // so that part is left out; at 125 seconds the time reads 2 min 05 s and 0.963 reads 96.3 %. A
    // sensor without a reading leaves no gap or placeholder, and a count of one takes the singular
    // "error".
    const Case cases[] = {
        {{60.0, 243, 4.05, 1.0, 0, {}}, "1 min 00 s  243 tiles checked  4.05 tiles/s  100.0 % of the first minute's rate  0 errors"},
        {{125.0, 480, 3.9, 0.963, 1, {2650.4, std::nullopt}},
         "2 min 05 s  480 tiles checked  3.90 tiles/s  96.3 % of the first minute's rate  1 error  clock 2650 MHz"},
        {{20.0, 80, 4.0, std::nullopt, 2, {std::nullopt, 71.6}}, "  80 tiles checked  4.00 tiles/s  2 errors  hottest 72 \u00b0C"},
    };
    for (const Case& c : cases) {
        const std::string line = format_stress_status(c.status);
        // Searched for inside the line, so whatever else stands around these parts may change
        // freely.
        EXPECT_NE(line.find(c.expected), std::string::npos) << line << "\nexpected: " << c.expected;
    }
}

TEST(StressCommand, BadOptionsAreRefusedBeforeAnythingStarts) {
    struct Case {
        double minutes;
        std::optional<std::int32_t> threads;
        const char* fragment;
    };
    const UsableProcessors eight = stress_processors(8, 8);
    // The fragment names the option to blame. The thread rows use a valid time of 1.0, so the time
    // cannot be what refuses them.
    const Case cases[] = {{0.0, std::nullopt, "--minutes"}, {-1.0, std::nullopt, "--minutes"},
                          {600000.0, std::nullopt, "--minutes"}, {1.0, 0, "--threads"}, {1.0, 5000, "--threads"}};
    for (const Case& c : cases) {
        StressOptions o;
        o.minutes = c.minutes;
        o.threads = c.threads;
        // The check is tried directly with eight processors, then through the command, which
        // receives no processor count from the test and must refuse with status 2.
        EXPECT_NE(stress_options_error(o, eight).find(c.fragment), std::string::npos) << c.minutes;
        std::ostringstream out, err;
        EXPECT_EQ(run_stress_command(o, out, err), 2);
        EXPECT_EQ(out.str(), "");
    }
    // An empty text means no error, so the untouched defaults have to be acceptable.
    EXPECT_EQ(stress_options_error(StressOptions{}, eight), "");
    // A typed count above 1024 is refused unless the machine has that many processors, whether or not
    // this process may use them all.
    StressOptions many;
    many.threads = 5000;
    EXPECT_EQ(stress_options_error(many, stress_processors(6000, 6000)), "");
    EXPECT_EQ(stress_options_error(many, stress_processors(4, 6000)), "");
    // The limit is 1024 or the machine's processor count, whichever is larger: a machine of 4
    // still allows 1024 workers, and one of 6000 allows the 5000 typed here.
    EXPECT_NE(stress_options_error(many, stress_processors(4, 4)).find("between 1 and 1024"), std::string::npos);
}

}  // namespace
}  // namespace pyrelite
