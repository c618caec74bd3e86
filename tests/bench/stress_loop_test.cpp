// The stability test's loop: every tile checked, a wrong one caught and named, workers that share
// the image without a race (these tests run under ThreadSanitizer too).
#include "bench/stress_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <thread>

#include "bench/standard_image.h"
#include "platform/current_processor.h"

namespace pyrelite {
namespace {

void wait_for_tiles(const StressLoop& loop, std::int64_t tiles) {
    while (loop.tiles_checked() < tiles) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(StressTileOrder, VisitsEveryTileOnceSpreadOverTheImage) {
    const std::vector<std::int32_t> order = stress_tile_order();
    ASSERT_EQ(order.size(), standard_tile_digests().size());
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], static_cast<std::int32_t>(i));

    // Any 34 consecutive tiles (a few seconds of work) reach at least 15 of the image's 34 tile rows,
    // so sky, spheres and ground share every minute alike; row by row, they would reach 1 or 2.
    const std::size_t n = order.size();
    for (std::size_t start = 0; start < n; ++start) {
        std::set<std::int32_t> rows;
        for (std::size_t i = 0; i < 34; ++i) rows.insert(order[(start + i) % n] / 60);
        ASSERT_GE(rows.size(), 15u) << "from position " << start;
    }
}

TEST(StressLoop, RefusesBadConfigurations) {
    const StressConfig bad[] = {
        {.workers = 0, .tile_order = {}, .corrupt_tile = -1},
        {.workers = -3, .tile_order = {}, .corrupt_tile = -1},
        {.workers = 1, .tile_order = {0, 2040}, .corrupt_tile = -1},
        {.workers = 1, .tile_order = {-1}, .corrupt_tile = -1},
    };
    for (const StressConfig& config : bad) EXPECT_THROW(StressLoop{config}, std::invalid_argument) << config.workers;
}

// The tests render tiles of the top row: sky, the quickest tiles of the standard image.

TEST(StressLoop, EveryTileMatchesWhenNothingIsWrong) {
    // More workers than tiles: they take turns on each tile, never two at once.
    StressLoop loop(StressConfig{.workers = 3, .tile_order = {0, 1}, .corrupt_tile = -1});
    wait_for_tiles(loop, 3);
    loop.stop();
    loop.wait();
    EXPECT_GE(loop.tiles_checked(), 4);
    EXPECT_EQ(loop.mismatch_count(), 0);
    EXPECT_TRUE(loop.take_new_mismatches().empty());
    EXPECT_EQ(loop.failure(), "");
}

TEST(StressLoop, AFlippedByteIsCaughtAndNamed) {
    StressLoop loop(StressConfig{.workers = 2, .tile_order = {0, 1}, .corrupt_tile = 1});
    wait_for_tiles(loop, 2);  // the two workers took one tile each
    loop.stop();
    loop.wait();
    const std::vector<TileMismatch> found = loop.take_new_mismatches();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(static_cast<std::int64_t>(found.size()), loop.mismatch_count());
    const auto processors = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (const TileMismatch& m : found) {
        EXPECT_EQ(m.tile, 1) << "only the corrupted tile differs";
        EXPECT_TRUE(m.worker == 0 || m.worker == 1) << m.worker;
        EXPECT_GE(m.processor_at_end, 0) << "Linux tells the logical processor";
        EXPECT_LT(m.processor_at_end, processors);
        EXPECT_GT(m.seconds, 0.0);
    }
    EXPECT_LT(loop.mismatch_count(), loop.tiles_checked()) << "the other tiles matched";
    EXPECT_TRUE(loop.take_new_mismatches().empty()) << "each mismatch is handed out once";
}

// What a window showing the test reads while the workers go on: which tiles were checked, and their
// pixels, copied whole once the count has moved (a torn copy would not match its digest).
TEST(StressLoop, ATileCountedAsCheckedIsCopiedWhole) {
    StressLoop loop(StressConfig{.workers = 2, .tile_order = {0, 1}, .corrupt_tile = -1});
    const BenchmarkConfig standard = standard_config(1);
    std::vector<std::uint8_t> copy(std::size_t{4} * standard.width * standard.height, 0);
    for (const std::int32_t index : {0, 1}) {
        while (loop.times_checked(index) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const GoldenTile& tile = standard_tile_digests()[static_cast<std::size_t>(index)];
        loop.copy_pixels(copy.data(), tile.x, tile.y, tile.width, tile.height);
        EXPECT_TRUE(standard_tile_matches(copy, index)) << "tile " << index;
    }
    loop.stop();
    loop.wait();
    EXPECT_EQ(loop.times_checked(0) + loop.times_checked(1), loop.tiles_checked());
    EXPECT_EQ(loop.times_checked(2), 0) << "a tile outside the order";
}

// More workers than processors take turns: a stop then waits for one tile per processor, not for a
// tile per worker, each crawling at a share of a processor.
TEST(StressLoop, WorkersBeyondTheProcessorsTakeTurns) {
    StressLoop loop(StressConfig{.workers = 6, .tile_order = {0, 1, 2, 3}, .corrupt_tile = -1, .processors = 1});
    wait_for_tiles(loop, 4);  // every worker has had time to reach a tile
    loop.stop();
    EXPECT_LE(loop.tiles_in_progress(), 1);
    loop.wait();
    EXPECT_EQ(loop.tiles_in_progress(), 0);
    EXPECT_EQ(loop.mismatch_count(), 0);
}

// The loop ends by itself when its time is up: no stop() is needed, and no tile begins afterwards.
TEST(StressLoop, NoTileBeginsOnceTheTimeIsUp) {
    for (const auto duration : {std::chrono::milliseconds(0), std::chrono::milliseconds(300)}) {
        StressLoop loop(
            StressConfig{.workers = 3, .tile_order = {0, 1}, .corrupt_tile = -1, .processors = 2, .duration = duration});
        loop.wait();
        EXPECT_TRUE(loop.time_is_up());
        EXPECT_EQ(loop.tiles_in_progress(), 0);
        if (duration.count() == 0) {
            EXPECT_EQ(loop.tiles_checked(), 0) << "a tile began after the time was up";
        }
    }
}

// Every tile is corrupted, so every tile reports where it was rendered: held to one processor (the
// one this test runs on, which its affinity surely allows), the workers render there only.
TEST(StressLoop, WorkersHeldToAProcessorRenderOnlyThere) {
    const std::int32_t processor = current_logical_processor();
    ASSERT_GE(processor, 0);
    StressLoop loop(StressConfig{.workers = 2, .tile_order = {0}, .corrupt_tile = 0, .pin_to = {processor}});
    wait_for_tiles(loop, 3);
    loop.stop();
    loop.wait();
    EXPECT_EQ(loop.failure(), "");
    const std::vector<TileMismatch> found = loop.take_new_mismatches();
    ASSERT_GE(found.size(), 3u);
    for (const TileMismatch& m : found) {
        EXPECT_EQ(m.processor_at_start, processor);
        EXPECT_EQ(m.processor_at_end, processor);
    }
}

}  // namespace
}  // namespace pyrelite
