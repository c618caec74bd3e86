/*
 * Pins the values a benchmark run is built from and recorded with: the tiles an image is cut into,
 * their seeds, the score for a time, the stored run type and date, and the text that refuses a
 * configuration. Tile layout is checked both against exact rectangles and by counting how often
 * each pixel is covered. The date tests depend on the process-wide TZ variable, so they go through
 * a fixture that puts it back; the other tests share no state.
 */
#include "bench/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pyrelite {
namespace {

// The geometry of a tile without its index and status, so one == compares a whole rectangle with a
// literal.
struct TileRect {
    std::int32_t x, y, width, height;
    bool operator==(const TileRect&) const = default;
};

TileRect rect_of(const Tile& tile) {
    return {tile.x, tile.y, tile.width, tile.height};
}

TEST(BuildTiles, StandardImageIs60By34TilesWithAShortBottomRow) {
    const std::vector<Tile> tiles = build_tiles(1920, 1080, 32);
    ASSERT_EQ(tiles.size(), 2040u);
    EXPECT_EQ(rect_of(tiles[0]), (TileRect{0, 0, 32, 32}));
    EXPECT_EQ(rect_of(tiles[59]), (TileRect{1888, 0, 32, 32}));
    EXPECT_EQ(rect_of(tiles[60]), (TileRect{0, 32, 32, 32}));
    // Tile 1980 is 33 * 60, the first of row 33. That row starts at y = 33 * 32 = 1056, which
    // leaves 1080 - 1056 = 24 pixels of height.
    EXPECT_EQ(rect_of(tiles[1980]), (TileRect{0, 1056, 32, 24}));
    EXPECT_EQ(rect_of(tiles[2039]), (TileRect{1888, 1056, 32, 24}));
    std::int64_t area = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].index, static_cast<std::int32_t>(i));
        EXPECT_EQ(tiles[i].status, TileStatus::pending);
        area += std::int64_t{tiles[i].width} * tiles[i].height;
    }
    // The sum alone would miss an overlap that makes up for a gap; CoversEveryPixelExactlyOnce
    // rules that out for smaller images.
    EXPECT_EQ(area, 1920 * 1080);
}

TEST(BuildTiles, ClipsOnlyTheLastColumnAndRow) {
    const std::vector<Tile> tiles = build_tiles(100, 50, 32);
    // Row by row, left to right: 100 = 3 * 32 + 4 gives a fourth column 4 wide, and 50 = 32 + 18 a
    // second row 18 high.
    const std::vector<TileRect> expected = {
        {0, 0, 32, 32},  {32, 0, 32, 32},  {64, 0, 32, 32},  {96, 0, 4, 32},
        {0, 32, 32, 18}, {32, 32, 32, 18}, {64, 32, 32, 18}, {96, 32, 4, 18},
    };
    ASSERT_EQ(tiles.size(), expected.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(rect_of(tiles[i]), expected[i]) << "tile " << i;
        EXPECT_EQ(tiles[i].index, static_cast<std::int32_t>(i));
    }
}

TEST(BuildTiles, CoversEveryPixelExactlyOnce) {
    struct Case { std::int32_t width, height, tile_size; };
    for (const Case c : {Case{1, 1, 1}, Case{1, 1, 32}, Case{7, 5, 3}, Case{33, 31, 32}, Case{64, 64, 32},
                         Case{5, 9, 1}, Case{40, 3, 64}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " in tiles of " << c.tile_size);
        const std::vector<Tile> tiles = build_tiles(c.width, c.height, c.tile_size);
        EXPECT_EQ(static_cast<std::int64_t>(tiles.size()), tile_count_for(c.width, c.height, c.tile_size));
        // One counter per pixel, stored row by row, so pixel (x, y) is at y * width + x.
        std::vector<int> covered(static_cast<std::size_t>(c.width) * c.height, 0);
        for (const Tile& tile : tiles) {
            // ASSERT leaves the test on failure, so a tile that runs past the right or bottom edge
            // never reaches the increments below.
            ASSERT_GE(tile.width, 1);
            ASSERT_GE(tile.height, 1);
            ASSERT_LE(tile.width, c.tile_size);
            ASSERT_LE(tile.height, c.tile_size);
            ASSERT_LE(tile.x + tile.width, c.width);
            ASSERT_LE(tile.y + tile.height, c.height);
            for (std::int32_t y = tile.y; y < tile.y + tile.height; ++y) {
                for (std::int32_t x = tile.x; x < tile.x + tile.width; ++x) ++covered[y * c.width + x];
            }
        }
        // A count of 0 is a gap between tiles and 2 or more an overlap.
        for (int count : covered) ASSERT_EQ(count, 1);
    }
}

TEST(BuildTiles, EmptyImageOrTileSizeBelowOneGivesNoTiles) {
    struct Case { std::int32_t width, height, tile_size; };
    for (const Case c : {Case{0, 1080, 32}, Case{1920, 0, 32}, Case{0, 0, 32}, Case{-5, 10, 4}, Case{10, 10, 0},
                         Case{10, 10, -3}}) {
        EXPECT_TRUE(build_tiles(c.width, c.height, c.tile_size).empty())
            << c.width << " x " << c.height << " in tiles of " << c.tile_size;
        // The count must agree with the empty list, also for a tile size of 0, which cannot be
        // used as a divisor.
        EXPECT_EQ(tile_count_for(c.width, c.height, c.tile_size), 0);
    }
}

TEST(TileSeed, IsIndexTimes7919Plus42Wrapping) {
    EXPECT_EQ(tile_seed(0), 42u);
    EXPECT_EQ(tile_seed(1), 7961u);
    EXPECT_EQ(tile_seed(2039), 16146883u);
    // Both of these pass 2^32 before the wrap.
    EXPECT_EQ(tile_seed(542357), 4294925125u);
    // 7919 is odd, so 7919 * 2^31 leaves 2^31 after the wrap; the result is 2^31 - 7919 + 42 =
    // 2147475771.
    EXPECT_EQ(tile_seed(std::numeric_limits<std::int32_t>::max()), 2147475771u);
}

TEST(ComputeScore, Is120000OverSecondsTruncated) {
    EXPECT_EQ(compute_score(1.0), 120000);
    EXPECT_EQ(compute_score(2.5), 48000);
    EXPECT_EQ(compute_score(7.0), 17142);  // 17142.857...
    // 120000 / 120001 is just below 1, so truncation gives 0 where rounding would give 1.
    EXPECT_EQ(compute_score(120001.0), 0);
}

TEST(ComputeScore, ExactSecondsAreNotAlwaysExactAfterTheNanosecondConversion) {
    // 6e10 * 1e-9 lands just above 60 in double precision, so the score loses one point.
    const double sixty = elapsed_seconds(60'000'000'000);
    EXPECT_GT(sixty, 60.0);
    EXPECT_EQ(compute_score(sixty), 1999);
    // 3e9 * 1e-9 is exactly 3.
    EXPECT_EQ(elapsed_seconds(3'000'000'000), 3.0);
    EXPECT_EQ(compute_score(elapsed_seconds(3'000'000'000)), 40000);
}

TEST(ComputeScore, TimesOutsideTheScoreRangeDoNotOverflow) {
    // 120000 / 1e-9 is 1.2e14, far above the int32 range. Converting such a double straight to an
    // integer is undefined in C++, so the score has to be capped first.
    EXPECT_EQ(compute_score(1e-9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(compute_score(elapsed_seconds(1)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(compute_score(0.0), 0);
    EXPECT_EQ(compute_score(-2.0), 0);
    // NaN compares false with everything, so a plain "seconds <= 0" check would let it through.
    EXPECT_EQ(compute_score(std::nan("")), 0);
}

TEST(RunTypeFor, OnlyOneWorkerIsSingle) {
    EXPECT_EQ(run_type_for(1), RunType::single);
    // Zero and negative counts also land on multi here; refusing them is the job of config_error.
    for (std::int32_t threads : {2, 3, 8, 16, 0, -1}) EXPECT_EQ(run_type_for(threads), RunType::multi) << threads;
}

// The stored names are what every file holds: they never change, and only they name a type.
TEST(RunTypeNames, StoredNamesAreTheFilesAndOnlyTheyParse) {
    EXPECT_STREQ(stored_name(RunType::single), "single");
    EXPECT_STREQ(stored_name(RunType::multi), "multi");
    for (const RunType type : all_run_types) EXPECT_EQ(parse_run_type(stored_name(type)), type);
    // Near misses in case, trailing space and longer text: the match must be exact, not by prefix.
    for (const char* other : {"", "Single", "single ", "multi-core", "MC", "quad"}) {
        EXPECT_EQ(parse_run_type(other), std::nullopt) << other;
    }
    // The explicit length keeps the NUL as a seventh character. Built from the pointer alone, the
    // view would stop at "single" and parse.
    EXPECT_EQ(parse_run_type(std::string_view("single\0", 7)), std::nullopt);
}

// Sets the process's time zone for one test and restores it afterwards.
class FormatRunDate : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returns.
        if (const char* zone = std::getenv("TZ")) saved_zone = zone;
    }
    void TearDown() override {
        if (saved_zone) setenv("TZ", saved_zone->c_str(), 1);
        else unsetenv("TZ");
        // The C library has to read TZ again, or later tests could still format in this test's
        // zone.
        tzset();
    }
    static void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    // No value means TZ was unset, so TearDown removes the variable instead of setting it.
    std::optional<std::string> saved_zone;
};

TEST_F(FormatRunDate, WritesLocalTimeWithLeadingZeros) {
    use_zone("UTC0");
    EXPECT_EQ(format_run_date(0), "1970-01-01T00:00:00");
    EXPECT_EQ(format_run_date(1709971503), "2024-03-09T08:05:03");
    // Two hours east of UTC (the POSIX sign is inverted): the text is the local time, with no zone.
    use_zone("XST-2");
    EXPECT_EQ(format_run_date(1709971503), "2024-03-09T10:05:03");
    // 14 hours after 10:05:03 is 24:05:03, so the local date has to roll over together with the
    // hour.
    EXPECT_EQ(format_run_date(1709971503 + 14 * 3600), "2024-03-10T00:05:03");
}

TEST_F(FormatRunDate, AlwaysHasTheSameShape) {
    use_zone("UTC0");
    for (std::time_t t : {std::time_t{0}, std::time_t{59}, std::time_t{951782400}, std::time_t{1709971503},
                          std::time_t{4102444799}}) {
        const std::string text = format_run_date(t);
        // Ten characters of date, the T and eight of time. It is an ASSERT because the checks
        // below index up to position 16.
        ASSERT_EQ(text.size(), 19u) << text;
        EXPECT_EQ(text[4], '-') << text;
        EXPECT_EQ(text[7], '-') << text;
        EXPECT_EQ(text[10], 'T') << text;
        EXPECT_EQ(text[13], ':') << text;
        EXPECT_EQ(text[16], ':') << text;
    }
}

TEST(ConfigError, AcceptsTheStandardRunsAndTheLargestFrame) {
    // The fields are samples, depth, tile size, threads, width and height, in that order.
    EXPECT_EQ(config_error({128, 50, 32, 1, 1920, 1080}), "");
    EXPECT_EQ(config_error({128, 50, 32, 16, 1920, 1080}), "");
    EXPECT_EQ(config_error({0, 0, 1, 1, 1, 1}), "");  // no samples renders black, which is well defined
    // At 4 bytes a pixel this is the largest square that fits: 23171 x 23171 would take 2147580964
    // bytes, above 2^31 - 1.
    EXPECT_EQ(config_error({1, 1, 4096, 1, 23170, 23170}), "");  // 2147395600 bytes
    // No limit of its own on workers: a multi-core run takes every logical processor there is.
    EXPECT_EQ(config_error({128, 50, 32, 4096, 1920, 1080}), "");
}

TEST(ConfigError, RefusesWhatCannotRun) {
    struct Case { BenchmarkConfig config; const char* mentions; };
    // Each case breaks one rule and keeps the others, so the expected word shows which check
    // refused it.
    const Case cases[] = {
        {{128, 50, 32, 0, 1920, 1080}, "threads"},
        {{128, 50, 32, -4, 1920, 1080}, "threads"},
        {{128, 50, 0, 1, 1920, 1080}, "tile size"},
        {{128, 50, -32, 1, 1920, 1080}, "tile size"},
        {{128, 50, 32, 1, 0, 1080}, "image size"},
        {{128, 50, 32, 1, 1920, -1}, "image size"},
        {{128, 50, 32, 1, 32768, 16384}, "bytes"},  // exactly 2^31 bytes
        {{128, 50, 32, 1, 46341, 46341}, "bytes"},  // width * height alone passes 2^31
        {{-1, 50, 32, 1, 1920, 1080}, "samples"},
        {{128, -1, 32, 1, 1920, 1080}, "depth"},
    };
    for (const Case& c : cases) {
        const std::string error = config_error(c.config);
        // Only a key word is looked for, so the wording may change. An empty error, meaning
        // accepted, fails too, as the word is not found in it.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "error: \"" << error << "\"";
    }
}

}  // namespace
}  // namespace pyrelite
