#include "bench/time_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "bench/standard_image.h"

namespace pyrelite {
namespace {

double sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

TEST(TileCosts, TheStandardImageTakesTheMeasuredTable) {
    const auto table = standard_tile_costs();
    ASSERT_EQ(table.size(), 2040u);
    // A sample of open sky is one ray that hits nothing; a tile of the large spheres traces several.
    EXPECT_EQ(table[0], 32u * 32 * 128);
    EXPECT_GT(table[990], 3 * table[0]);
    const std::vector<double> costs = run_tile_costs(standard_config(16));
    ASSERT_EQ(costs.size(), 2040u);
    for (std::size_t i = 0; i < costs.size(); ++i) EXPECT_DOUBLE_EQ(costs[i], table[i]) << i;

    // Weighted, the whole image counts as its 2040 tiles, each in proportion to its cost.
    double weights = 0.0;
    for (std::int32_t i = 0; i < 2040; ++i) weights += standard_tile_weight(i);
    EXPECT_NEAR(weights, 2040.0, 1e-6);
    EXPECT_LT(standard_tile_weight(0), 1.0);
    EXPECT_DOUBLE_EQ(standard_tile_weight(990) / standard_tile_weight(0), double(table[990]) / table[0]);
}

TEST(TileCosts, AListedSelectionTakesItsTilesInQueueOrder) {
    const std::int32_t listed[] = {1990, 0, 990, 0};
    const std::vector<double> costs = run_tile_costs(standard_config(1), listed);
    const auto table = standard_tile_costs();
    EXPECT_EQ(costs, (std::vector<double>{double(table[0]), double(table[990]), double(table[1990])}));
}

// The same picture at another size or tiling holds the same work in all, in proportion to its pixels.
TEST(TileCosts, OtherSizesAndTilingsOfThePictureScaleWithTheirPixels) {
    const double standard = sum(run_tile_costs(standard_config(1)));
    struct Case {
        std::int32_t width, height, tile;
    } cases[] = {{1920, 1080, 16}, {1920, 1080, 100}, {960, 540, 32}, {384, 216, 7}, {3840, 2160, 64}};
    for (const Case& c : cases) {
        BenchmarkConfig config = standard_config(2);
        config.width = c.width;
        config.height = c.height;
        config.tile_size = c.tile;
        const std::vector<double> costs = run_tile_costs(config);
        ASSERT_EQ(std::ssize(costs), tile_count_for(c.width, c.height, c.tile));
        const double pixel_ratio = double(c.width) * c.height / (1920.0 * 1080.0);
        EXPECT_NEAR(sum(costs) / (standard * pixel_ratio), 1.0, 1e-9) << c.width << "x" << c.height << "/" << c.tile;
    }
    // Halving the picture: each tile of 16 covers what a standard tile covers.
    BenchmarkConfig half = standard_config(1);
    half.width = 960;
    half.height = 540;
    half.tile_size = 16;
    EXPECT_NEAR(run_tile_costs(half)[990] * 4, standard_tile_costs()[990], 1e-6);
}

TEST(TileCosts, PicturesOfAnotherShapeCostSomethingEverywhere) {
    for (auto [width, height] : {std::pair{4000, 300}, std::pair{50, 1000}, std::pair{1, 1}}) {
        BenchmarkConfig config = standard_config(1);
        config.width = width;
        config.height = height;
        config.tile_size = 8;
        for (double cost : run_tile_costs(config)) {
            ASSERT_TRUE(std::isfinite(cost) && cost > 0.0) << width << "x" << height;
        }
    }
}

// A single worker whose tiles take exactly their cost: the sky at the top makes a count of tiles
// promise far too little, while the estimate by cost stays close from early on.
TEST(TimeLeftEstimator, FollowsTheWorkNotTheTileCount) {
    const BenchmarkConfig config = standard_config(1);
    const auto table = standard_tile_costs();
    const TimeLeftEstimator estimator(config);
    ASSERT_EQ(estimator.tile_count(), 2040);
    const double total = std::accumulate(table.begin(), table.end(), 0.0);
    double elapsed = 0.0;
    double worst_by_cost = 0.0, worst_by_count = 0.0;
    for (std::int32_t done = 1; done < 2040; ++done) {
        elapsed += table[done - 1];
        if (elapsed < 0.1 * total) continue;
        const double predicted = elapsed + *estimator.seconds_left(done, elapsed);
        worst_by_cost = std::max(worst_by_cost, std::abs(predicted / total - 1.0));
        const double by_count = elapsed * 2040 / done;
        worst_by_count = std::max(worst_by_count, std::abs(by_count / total - 1.0));
    }
    EXPECT_LT(worst_by_cost, 0.02);
    EXPECT_GT(worst_by_count, 0.15) << "the table should matter for this image";
}

TEST(TimeLeftEstimator, NothingToSayBeforeTheFirstTileOrAfterTheLast) {
    const TimeLeftEstimator estimator(standard_config(4));
    EXPECT_FALSE(estimator.seconds_left(0, 10.0));
    EXPECT_FALSE(estimator.seconds_left(2040, 10.0));
    EXPECT_FALSE(estimator.seconds_left(5, 0.0));
    EXPECT_TRUE(estimator.seconds_left(5, 1.0));
    EXPECT_EQ(estimator.fraction_done(2040), 1.0);
    EXPECT_EQ(estimator.fraction_done(9999), 1.0);
}

TEST(TimeLeftEstimator, TilesInProgressCountAsHalfDone) {
    const auto table = standard_tile_costs();
    const double total = std::accumulate(table.begin(), table.end(), 0.0);
    const TimeLeftEstimator four(standard_config(4));
    EXPECT_DOUBLE_EQ(four.fraction_done(0), 0.5 * (table[0] + table[1] + table[2] + table[3]) / total);
    EXPECT_DOUBLE_EQ(four.fraction_done(2038), (total - 0.5 * (table[2038] + table[2039])) / total);
    // A spot check of two tiles with one worker, one of them done.
    const std::int32_t listed[] = {0, 990};
    const TimeLeftEstimator spot(standard_config(1), listed);
    const double f = spot.fraction_done(1);
    EXPECT_DOUBLE_EQ(f, (table[0] + 0.5 * table[990]) / (table[0] + table[990]));
    EXPECT_DOUBLE_EQ(*spot.seconds_left(1, 2.0), 2.0 * (1 - f) / f);
}

TEST(Durations, OneStyleFromSecondsToHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.0, "0.0 s"},          {19.46, "19.5 s"},        {59.94, "59.9 s"}, {59.96, "1 min 00 s"},
                 {64.9, "1 min 04 s"},    {3599.9, "59 min 59 s"},  {3600.0, "1 h 00 min 00 s"},
                 {-1.0, "0.0 s"},         {std::nan(""), "0.0 s"}};
    for (const auto& c : cases) EXPECT_EQ(format_duration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace pyrelite
