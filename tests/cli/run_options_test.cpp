#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress.h"
#include "cli/run_command.h"

namespace pyrelite {
namespace {

TEST(ParseTileList, AcceptsIndicesAndRangesSortedWithoutDuplicates) {
    std::vector<std::int32_t> tiles;
    std::string error;
    ASSERT_TRUE(parse_tile_list("990-993,5,0,991", tiles, error)) << error;
    EXPECT_EQ(tiles, (std::vector<std::int32_t>{0, 5, 990, 991, 992, 993}));
}

TEST(ParseTileList, RefusesMalformedText) {
    for (const char* text : {"", "a", "-1", "1,,2", "5-3", "1-", "3.5", "1 2", "99999999999"}) {
        std::vector<std::int32_t> tiles;
        std::string error;
        EXPECT_FALSE(parse_tile_list(text, tiles, error)) << "'" << text << "'";
        EXPECT_NE(error.find("--tiles"), std::string::npos) << error;
    }
}

TEST(RunOptions, ConfigurationsFollowTheMode) {
    RunOptions both;
    both.mode = RunMode::both;
    const auto configs = run_configs(both, 8);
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
    const auto one = run_configs(custom, 8);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].threads, 3);
    EXPECT_EQ(one[0].width, 64);
    EXPECT_EQ(one[0].height, 1080);
    EXPECT_EQ(one[0].samples, 2);

    // A machine whose processor count cannot be told still gets one worker.
    EXPECT_EQ(run_configs(RunOptions{}, 0)[0].threads, 1);
    // Every logical processor of a large machine, by default and when typed.
    EXPECT_EQ(run_configs(RunOptions{}, 2048)[0].threads, 2048);
    RunOptions typed;
    typed.threads = 2048;
    EXPECT_EQ(run_options_error(RunOptions{}, 2048), "");
    EXPECT_EQ(run_options_error(typed, 2048), "");
}

TEST(RunOptions, ErrorsNameTheProblem) {
    struct Case {
        const char* expected;  // a fragment of the message; empty when the options are fine
        RunOptions options;
    };
    auto with = [](auto change) {
        RunOptions o;
        change(o);
        return o;
    };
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
        const std::string error = run_options_error(c.options, 8);
        if (*c.expected == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << "expected '" << c.expected << "' in: " << error;
        }
    }
}

TEST(VerifySample, SpreadsAboutTwoPercentOverTheWholeImage) {
    const auto tiles = verify_sample_tiles();
    EXPECT_EQ(tiles.size(), 41u);
    EXPECT_EQ(tiles.front(), 0);
    EXPECT_GE(tiles.back(), 2000);
    EXPECT_LT(tiles.back(), 2040);
}

TEST(Progress, LineShowsTilesPercentElapsedAndEstimate) {
    EXPECT_EQ(format_progress(510, 2040, 30.0), "  510/2040 tiles   25.0 %   elapsed 30.0s   left ~1m 30s");
    // No estimate before the first tile or after the last.
    EXPECT_EQ(format_progress(0, 2040, 1.0), "    0/2040 tiles    0.0 %   elapsed 1.0s");
    EXPECT_EQ(format_progress(8, 8, 4000.0), "    8/8 tiles  100.0 %   elapsed 1h 06m 40s");
    EXPECT_EQ(format_progress(0, 0, 0.0), "    0/0 tiles    0.0 %   elapsed 0.0s");
}

TEST(Progress, TerminalRewritesOneLinePipesGetFewLines) {
    std::ostringstream tty;
    ProgressReporter on_tty(tty, true);
    on_tty.update(1, 10, 1.0);
    on_tty.update(2, 10, 2.0);
    on_tty.finish();
    const std::string written = tty.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 2);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);

    std::ostringstream log;
    ProgressReporter in_log(log, false, std::chrono::hours(1));
    for (int done = 0; done <= 10; ++done) in_log.update(done, 10, done);
    in_log.finish();
    // The first line and the final one; everything between falls inside the quiet interval.
    EXPECT_EQ(log.str(), format_progress(0, 10, 0) + "\n" + format_progress(10, 10, 10) + "\n");
}

}  // namespace
}  // namespace pyrelite
