/*
 * Checks, mostly without rendering, what lies between a typed command line and a run: tile lists
 * are parsed against the image's tile count, options are checked for errors and turned into
 * configurations, and the opening and progress lines are formatted. The processors are passed in
 * as a value and the history as a list, so the results do not depend on the machine running the
 * tests. The figure 2040 that recurs is the tile count of the default image, and valid indices end
 * at 2039.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress.h"
#include "cli/run_command.h"
#include "cli/run_options.h"
#include "cli/run_report.h"
#include "pyrelite_version.h"

#include <cmath>

#include "bench/standard_image.h"
#include "support/recorded_runs.h"

namespace pyrelite {
namespace {

// A machine of `machine` logical processors, `count` of which this process may use.
UsableProcessors machine_of(std::int32_t count, std::int32_t machine = 0) {
    UsableProcessors processors;
    processors.count = count;
    // Leaving `machine` at 0 means the process may use the whole machine; a reason for a limit is
    // filled in only when the two counts differ in a way limited() reports.
    processors.machine = machine > 0 ? machine : count;
    if (processors.limited()) processors.limit = "CPU affinity";
    return processors;
}

TEST(ParseTileList, AcceptsIndicesAndRangesSortedWithoutDuplicates) {
    std::vector<std::int32_t> tiles;
    std::string error;
    // 991 is both inside the range and listed by itself, and 5 comes before 0: the result holds
    // 991 once and starts at 0.
    ASSERT_TRUE(parse_tile_list("990-993,5,0,991,2039", 2040, tiles, error)) << error;
    EXPECT_EQ(tiles, (std::vector<std::int32_t>{0, 5, 990, 991, 992, 993, 2039}));
    ASSERT_TRUE(parse_tile_list("3-5,0-4,4", 6, tiles, error)) << error;
    EXPECT_EQ(tiles, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

// Bounds are checked in 64 bits against the image while parsing: no 32-bit counter can wrap into an
// endless loop, and no range is expanded before it is known to fit.
TEST(ParseTileList, RefusesMalformedTextAndTilesTheImageDoesNotHave) {
    // A lone "-1" is quoted whole, while "1-" is a range whose end is empty, so its message quotes
    // ''. The large numbers step past the 32-bit limit, reach the 64-bit limit and then exceed it;
    // even the last must be reported with its digits as typed, not wrapped or cut.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "'' is not a tile index"},
        {"a", "'a' is not a tile index"},
        {"-1", "'-1' is not a tile index"},
        {"1,,2", "'' is not a tile index"},
        {"5-3", "'5-3' runs backwards"},
        {"1-", "'' is not a tile index"},
        {"3.5", "'3.5' is not a tile index"},
        {"1 2", "'1 2' is not a tile index"},
        {"2040", "tile 2040 does not exist; this image has tiles 0 to 2039"},
        {"0-2147483647", "tile 2147483647 does not exist"},
        {"0-2147483648", "tile 2147483648 does not exist"},
        {"9223372036854775807", "tile 9223372036854775807 does not exist"},
        {"99999999999999999999", "tile 99999999999999999999 does not exist"},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> tiles;
        std::string error;
        EXPECT_FALSE(parse_tile_list(c.text, 2040, tiles, error)) << "'" << c.text << "'";
        EXPECT_NE(error.find(std::string("--tiles: ")), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ParseTileList, RepeatedRangesCostNoMoreThanTheImage) {
    std::string text = "0-2039";
    // 5001 ranges of 2040 tiles name over ten million indices, all of which fit the image, so only
    // the duplicates are left to deal with.
    for (int i = 0; i < 5000; ++i) text += ",0-2039";
    std::vector<std::int32_t> tiles;
    std::string error;
    ASSERT_TRUE(parse_tile_list(text, 2040, tiles, error)) << error;
    EXPECT_EQ(tiles.size(), 2040u);
    // Twice 2040 is 4080, so this bound leaves room for a vector that doubles as it grows, but not
    // for collecting a second copy of the range and more before sorting.
    EXPECT_LT(tiles.capacity(), 4096u) << "tiles were collected before the duplicates went";
}

TEST(ParseTileList, TheImageSizeOptionsDecideTheCount) {
    // 1920 / 32 is 60 columns and 1080 / 32 is 33.75, rounded up to 34 rows: 60 * 34 = 2040.
    // Below, 64 / 16 is 4 columns and 40 / 16 rounds up to 3 rows, so 12.
    EXPECT_EQ(image_tile_count(RunOptions{}), 2040);
    RunOptions custom;
    custom.width = 64;
    custom.height = 40;
    custom.tile_size = 16;
    EXPECT_EQ(image_tile_count(custom), 12);
    // A width with no pixels has no tiles; the count must come out as 0 for options that have not
    // been checked yet.
    custom.width = 0;
    EXPECT_EQ(image_tile_count(custom), 0);
}

TEST(RunOptions, ConfigurationsFollowTheMode) {
    RunOptions both;
    both.mode = RunMode::both;
    // The single-core configuration comes first and has one thread whatever the machine; the
    // second takes all 8 usable processors.
    const auto configs = run_configs(both, machine_of(8));
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].threads, 1);
    EXPECT_EQ(configs[1].threads, 8);
    EXPECT_EQ(configs[1].width, 1920);
    EXPECT_EQ(configs[1].samples, 128);
    EXPECT_EQ(configs[1].max_depth, 50);
    EXPECT_EQ(configs[1].tile_size, 32);

    RunOptions custom;
    custom.threads = 3;
    custom.width = 64;
    custom.samples = 2;
    // Options left unset keep their defaults one by one: the height stays 1080 although the width
    // was changed.
    const auto one = run_configs(custom, machine_of(8));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].threads, 3);
    EXPECT_EQ(one[0].width, 64);
    EXPECT_EQ(one[0].height, 1080);
    EXPECT_EQ(one[0].samples, 2);

    // A machine whose processor count cannot be told still gets one worker.
    EXPECT_EQ(run_configs(RunOptions{}, machine_of(0))[0].threads, 1);
    // Every logical processor of a large machine, by default and when typed.
    EXPECT_EQ(run_configs(RunOptions{}, machine_of(2048))[0].threads, 2048);
    RunOptions typed;
    typed.threads = 2048;
    EXPECT_EQ(run_options_error(RunOptions{}, machine_of(2048)), "");
    EXPECT_EQ(run_options_error(typed, machine_of(2048)), "");
    // A process held to 8 of them runs 8 by default, and may still be asked for every one of the machine's.
    const UsableProcessors held = machine_of(8, 2048);
    EXPECT_EQ(run_configs(RunOptions{}, held)[0].threads, 8);
    EXPECT_EQ(run_options_error(typed, held), "");
    // One more than the machine has. The message names the machine's 2048 as the bound, not the 8
    // this process is held to.
    typed.threads = 2049;
    EXPECT_NE(run_options_error(typed, held).find("--threads must be between 1 and 2048"), std::string::npos);
}

TEST(RunOptions, ErrorsNameTheProblem) {
    struct Case {
        const char* expected;  // a fragment of the message; empty when the options are fine
        RunOptions options;
    };
    // Builds changed options inside an expression, so that each row of the table states only what
    // differs from the defaults.
    auto with = [](auto change) {
        RunOptions o;
        change(o);
        return o;
    };
    // The upper bound on threads depends on the machine: 1025 is refused here with 8 processors,
    // while 2048 passed above on a machine of 2048. Four threads are within range but contradict
    // single mode. A 64 by 32 image has two tiles of the default size, 0 and 1, so tile 2 is the
    // first that does not exist.
    const Case cases[] = {
        {"", RunOptions{}},
        {"--width", with([](RunOptions& o) { o.width = 0; })},
        {"--height", with([](RunOptions& o) { o.height = -5; })},
        {"--samples", with([](RunOptions& o) { o.samples = 0; })},
        {"--depth", with([](RunOptions& o) { o.depth = 100000; })},
        {"--tile", with([](RunOptions& o) { o.tile_size = 0; })},
        {"--threads", with([](RunOptions& o) { o.threads = 0; })},
        {"--threads", with([](RunOptions& o) { o.threads = 1025; })},
        {"--threads", with([](RunOptions& o) { o.mode = RunMode::single; o.threads = 4; })},
        {"--width", with([](RunOptions& o) { o.width = 20000; })},
        {"tile 2040", with([](RunOptions& o) { o.tiles = {0, 2040}; })},
        {"tile 2", with([](RunOptions& o) { o.width = 64; o.height = 32; o.tiles = {2}; })},
        {"", with([](RunOptions& o) { o.tiles = {0, 2039}; o.mode = RunMode::both; o.threads = 2; })},
    };
    for (const Case& c : cases) {
        const std::string error = run_options_error(c.options, machine_of(8));
        if (*c.expected == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << "expected '" << c.expected << "' in: " << error;
        }
    }
}

TEST(VerifySample, SpreadsAboutTwoPercentOverTheWholeImage) {
    const auto tiles = verify_sample_tiles();
    // 41 of 2040 tiles is 2.0 %. The first is tile 0 and the last lies among the final 40, so the
    // sample reaches both ends of the image.
    EXPECT_EQ(tiles.size(), 41u);
    EXPECT_EQ(tiles.front(), 0);
    EXPECT_GE(tiles.back(), 2000);
    EXPECT_LT(tiles.back(), 2040);
}

TEST(Progress, LineShowsTilesPercentElapsedAndEstimate) {
    // The estimate of 90.4 s is shown as 1 min 30 s, and is left out when none is passed. The
    // count of finished tiles is right-aligned, so the line does not shift as it grows, and a
    // total of 0 gives 0.0 % instead of dividing by zero.
    EXPECT_EQ(format_progress(510, 2040, 30.0, 90.4), "  510/2040 tiles   25.0 %   elapsed 30.0 s   left ~1 min 30 s");
    EXPECT_EQ(format_progress(0, 2040, 1.0), "    0/2040 tiles    0.0 %   elapsed 1.0 s");
    EXPECT_EQ(format_progress(8, 8, 4000.0), "    8/8 tiles  100.0 %   elapsed 1 h 06 min 40 s");
    EXPECT_EQ(format_progress(0, 0, 0.0), "    0/0 tiles    0.0 %   elapsed 0.0 s");
}

TEST(RunOpeningLine, SaysHowToCancelAndHowLongTheSameRunTookHere) {
    auto entry = [](RunType type, std::int32_t threads, double seconds, const char* cpu = "Test CPU") {
        HistoryEntry e = testing::recorded_run(type, 1000);
        e.threads = threads;
        e.time_seconds = seconds;
        e.cpu = cpu;
        return e;
    };
    HistoryEntry custom = entry(RunType::multi, 2, 1.0);
    custom.samples = 16;
    // Two entries match two threads on Test CPU, and the later one, 592.4 s, gives the 9 min 52 s
    // expected. The three after it each differ in one respect (threads, processor, samples) and
    // stand later in the list, so any of them would be picked if that respect were not compared.
    const std::vector<HistoryEntry> history = {
        entry(RunType::single, 1, 1170.0),
        entry(RunType::multi, 2, 640.0),
        entry(RunType::multi, 2, 592.4),
        entry(RunType::multi, 4, 300.0),
        entry(RunType::multi, 2, 100.0, "Other CPU"),
        custom,
    };
    const std::vector<BenchmarkConfig> both = {standard_config(1), standard_config(2)};
    EXPECT_EQ(run_opening_line(both, false, history, "Test CPU"),
              "Ctrl-C cancels. Last time on this machine the single-core run took 19 min 30 s and the multi-core "
              "run 9 min 52 s.");
    EXPECT_EQ(run_opening_line({standard_config(2)}, false, history, "Test CPU"),
              "Ctrl-C cancels. Last time on this machine the multi-core run took 9 min 52 s.");
    // From here on no earlier time may be quoted: no entry has 8 threads, none is from New CPU,
    // the flag is true although a time exists, and 16 samples are not the standard run.
    EXPECT_EQ(run_opening_line({standard_config(8)}, false, history, "Test CPU"), "Ctrl-C cancels.");
    EXPECT_EQ(run_opening_line({standard_config(2)}, false, history, "New CPU"), "Ctrl-C cancels.");
    EXPECT_EQ(run_opening_line({standard_config(2)}, true, history, "Test CPU"), "Ctrl-C cancels.");
    BenchmarkConfig small = standard_config(2);
    small.samples = 16;
    EXPECT_EQ(run_opening_line({small}, false, history, "Test CPU"), "Ctrl-C cancels.");
}

TEST(Progress, TerminalRewritesOneLinePipesGetFewLines) {
    std::ostringstream tty;
    ProgressReporter on_tty(tty, true);
    on_tty.update(1, 10, 1.0);
    on_tty.update(2, 10, 2.0);
    on_tty.finish();
    const std::string written = tty.str();
    // Each update returns to the start of the line once, and only finish() ends it with a newline.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 2);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);

    std::ostringstream log;
    ProgressReporter in_log(log, false, std::chrono::hours(1));
    // Eleven updates within a one-hour interval. The last is written regardless because all tiles
    // are done, and finish() adds nothing after it.
    for (int done = 0; done <= 10; ++done) in_log.update(done, 10, done);
    in_log.finish();
    // The first line and the final one; everything between falls inside the quiet interval.
    EXPECT_EQ(log.str(), format_progress(0, 10, 0) + "\n" + format_progress(10, 10, 10) + "\n");
}

}  // namespace
}  // namespace pyrelite
