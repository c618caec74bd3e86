#include "bench/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_verdict.h"
#include "bench/sha256.h"
#include "platform/suspend_clocks.h"

namespace pyrelite {
namespace {

using namespace std::chrono_literals;

// 9 tiles of at most 16 x 16 with few samples and bounces: a whole run takes milliseconds, also
// under a sanitizer.
BenchmarkConfig small_run(std::int32_t threads) {
    return {.samples = 2, .max_depth = 4, .tile_size = 16, .threads = threads, .width = 48, .height = 40};
}

// 2040 tiles that would take minutes to finish: every test that starts one cancels it after its
// first tiles, so it shows a run in progress without making the test slow.
BenchmarkConfig endless_run(std::int32_t threads) {
    return {.samples = 8, .max_depth = 8, .tile_size = 32, .threads = threads, .width = 1920, .height = 1080};
}

void wait_for_end(const BenchmarkEngine& engine) {
    while (engine.is_running()) std::this_thread::sleep_for(1ms);
}

void wait_for_tiles(const BenchmarkEngine& engine, std::int32_t count) {
    while (engine.is_running() && engine.tiles_completed() < count) std::this_thread::sleep_for(1ms);
}

std::size_t frame_bytes(const BenchmarkEngine& engine) {
    return static_cast<std::size_t>(engine.frame_width()) * engine.frame_height() * 4;
}

std::vector<std::uint8_t> frame_after_run(const BenchmarkEngine& engine) {
    return {engine.pixels(), engine.pixels() + frame_bytes(engine)};
}

std::string frame_digest(const BenchmarkEngine& engine) {
    return sha256_hex(std::span(engine.pixels(), frame_bytes(engine)));
}

void run_to_end(BenchmarkEngine& engine, const BenchmarkConfig& config, std::vector<std::int32_t> only_tiles = {}) {
    engine.start(config, std::move(only_tiles));
    wait_for_end(engine);
}

// True when every pixel of the tile has alpha 255 (rendered) or when all its bytes are 0 (not).
bool tile_is(const std::vector<std::uint8_t>& frame, std::int32_t frame_width, const Tile& tile, bool rendered) {
    for (std::int32_t y = tile.y; y < tile.y + tile.height; ++y) {
        for (std::int32_t x = tile.x; x < tile.x + tile.width; ++x) {
            const std::uint8_t* p = &frame[4 * (static_cast<std::size_t>(y) * frame_width + x)];
            const bool ok = rendered ? p[3] == 255 : (p[0] | p[1] | p[2] | p[3]) == 0;
            if (!ok) return false;
        }
    }
    return true;
}

std::int32_t count_with_status(const std::vector<Tile>& tiles, TileStatus status) {
    return static_cast<std::int32_t>(
        std::count_if(tiles.begin(), tiles.end(), [status](const Tile& t) { return t.status == status; }));
}

TEST(BenchmarkEngine, StartsIdleWithAZeroedFullHdFrame) {
    const BenchmarkEngine engine;
    EXPECT_FALSE(engine.is_running());
    EXPECT_FALSE(engine.has_result());
    EXPECT_EQ(engine.tiles_completed(), 0);
    EXPECT_EQ(engine.tile_count(), 0);
    EXPECT_EQ(engine.run_started_at(), std::chrono::steady_clock::time_point{});
    EXPECT_EQ(engine.frame_width(), 1920);
    EXPECT_EQ(engine.frame_height(), 1080);
    const std::vector<std::uint8_t> frame = frame_after_run(engine);
    EXPECT_EQ(frame.size(), 8294400u);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(engine.result().date, "");
    EXPECT_EQ(engine.result().score, 0);
}

// The digests are those of the kernel's own output for these images, so the engine assembles the
// kernel's tiles byte for byte, and the worker count changes nothing in the image.
TEST(BenchmarkEngine, RendersTheKnownImageWhateverTheWorkerCount) {
    BenchmarkEngine engine;  // one engine for every run: each start must clear the previous image
    for (std::int32_t threads : {1, 3, 2}) {
        run_to_end(engine, {.samples = 1, .max_depth = 1, .tile_size = 32, .threads = threads, .width = 64, .height = 64});
        ASSERT_TRUE(engine.has_result());
        EXPECT_EQ(frame_digest(engine), "a9b90a2e23491caff98334943893c3e5cb6da712e57de2c204d77ad9dcab6a81")
            << threads << " workers";
    }
}

// The same for a deeper image with several tile rows and clipped tiles. It is the slowest test
// under the thread sanitizer, so it renders once, on three workers.
TEST(BenchmarkEngine, RendersTheKnownDeepImageOnSeveralWorkers) {
    BenchmarkEngine engine;
    run_to_end(engine, {.samples = 8, .max_depth = 50, .tile_size = 32, .threads = 3, .width = 192, .height = 108});
    ASSERT_TRUE(engine.has_result());
    EXPECT_EQ(frame_digest(engine), "f3854bf9de7bbb84f97350b20c1be0c9ca4efa77762b2e7418b55db672913db6");
}

TEST(BenchmarkEngine, CompletedRunPublishesItsResult) {
    struct Case {
        std::int32_t threads;
        RunType type;
    };
    // More workers than tiles, and more than 1024: a machine's every logical processor runs.
    for (const Case c :
         {Case{1, RunType::single}, Case{2, RunType::multi}, Case{8, RunType::multi}, Case{1100, RunType::multi}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " workers");
        BenchmarkEngine engine;
        const SuspendClockReading clocks_before = read_suspend_clocks();
        const auto before = std::chrono::steady_clock::now();
        run_to_end(engine, small_run(c.threads));
        const auto after = std::chrono::steady_clock::now();
        const SuspendClockReading clocks_after = read_suspend_clocks();

        ASSERT_TRUE(engine.has_result());
        EXPECT_EQ(engine.run_error(), "");
        const BenchmarkResult& result = engine.result();
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.threads, c.threads);
        EXPECT_GT(result.time_seconds, 0.0);
        EXPECT_EQ(result.score, compute_score(result.time_seconds));
        EXPECT_EQ(result.date.size(), 19u) << result.date;
        EXPECT_EQ(engine.tile_count(), 9);
        EXPECT_EQ(engine.tiles_completed(), 9);
        EXPECT_EQ(count_with_status(engine.tiles_of_last_run(), TileStatus::done), 9);
        // The timed interval lies inside the caller's view of the run.
        EXPECT_GE(engine.run_started_at(), before);
        EXPECT_LE(engine.run_started_at() + std::chrono::duration<double>(result.time_seconds), after);
        // So do the clocks that tell a suspend, and they cover the timed interval.
        const IntervalClocks& clocks = result.clocks;
        EXPECT_LE(clocks_before.awake_nanoseconds, clocks.awake_begin);
        EXPECT_LE(clocks.awake_end, clocks_after.awake_nanoseconds);
        EXPECT_LE(clocks_before.total_nanoseconds, clocks.total_begin);
        EXPECT_LE(clocks.total_end, clocks_after.total_nanoseconds);
        // Windows' unbiased interrupt time moves once per timer tick (up to 15.6 ms), so its span may
        // fall short of the finely timed interval by one tick.
        EXPECT_GE(static_cast<double>(clocks.awake_end - clocks.awake_begin) * 1e-9, result.time_seconds - 0.02);
        EXPECT_LT(suspended_nanoseconds(clocks), unnoticed_suspend_nanoseconds) << "this machine did not sleep";

        engine.clear_result();
        EXPECT_FALSE(engine.has_result());
        EXPECT_EQ(engine.result().threads, c.threads);  // clearing the flag keeps the record
    }
}

TEST(BenchmarkEngine, RefusesABadRequestAndChangesNothing) {
    BenchmarkEngine engine;
    run_to_end(engine, small_run(2));
    ASSERT_TRUE(engine.has_result());
    const BenchmarkResult result = engine.result();
    const std::vector<std::uint8_t> frame = frame_after_run(engine);

    struct Case { BenchmarkConfig config; std::vector<std::int32_t> only_tiles; };
    const BenchmarkConfig good = small_run(1);
    const Case cases[] = {
        {{2, 4, 16, 0, 40, 40}, {}},        // no worker
        {{2, 4, 0, 1, 40, 40}, {}},         // no tile size
        {{2, 4, 16, 1, 0, 40}, {}},         // no pixel
        {{2, 4, 16, 1, 46341, 46341}, {}},  // more bytes than a frame may hold
        {good, {0, 9}},                     // the image has tiles 0 to 8
        {good, {-1}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(engine.start(c.config, c.only_tiles), std::invalid_argument);
        EXPECT_FALSE(engine.is_running());
        EXPECT_TRUE(engine.has_result());
        EXPECT_EQ(engine.result().threads, result.threads);
        EXPECT_EQ(engine.result().date, result.date);
        EXPECT_EQ(engine.tile_count(), 9);
        ASSERT_EQ(engine.frame_width(), 48);
        ASSERT_EQ(engine.frame_height(), 40);
        EXPECT_EQ(frame_after_run(engine), frame);
    }
}

TEST(BenchmarkEngine, PartialRunRendersOnlyTheListedTiles) {
    BenchmarkEngine engine;
    run_to_end(engine, small_run(1));
    const std::vector<std::uint8_t> whole = frame_after_run(engine);

    run_to_end(engine, small_run(2), {7, 1, 7, 3});
    ASSERT_TRUE(engine.has_result());
    EXPECT_EQ(engine.tile_count(), 2 + 1);
    EXPECT_EQ(engine.tiles_completed(), 3);

    const std::vector<std::uint8_t> partial = frame_after_run(engine);
    const std::set<std::int32_t> listed = {1, 3, 7};
    for (const Tile& tile : engine.tiles_of_last_run()) {
        SCOPED_TRACE(testing::Message() << "tile " << tile.index);
        const bool is_listed = listed.count(tile.index) > 0;
        EXPECT_EQ(tile.status, is_listed ? TileStatus::done : TileStatus::pending);
        EXPECT_TRUE(tile_is(partial, 48, tile, is_listed));
        // A listed tile has exactly the bytes it has in the whole image.
        for (std::int32_t y = tile.y; is_listed && y < tile.y + tile.height; ++y) {
            const std::size_t row = 4 * (static_cast<std::size_t>(y) * 48 + tile.x);
            EXPECT_TRUE(std::equal(&partial[row], &partial[row + 4 * tile.width], &whole[row]));
        }
    }
}

TEST(BenchmarkEngine, CancelEndsTheRunWithoutResultAndKeepsThePartialImage) {
    BenchmarkEngine engine;
    run_to_end(engine, small_run(1));
    const BenchmarkResult previous = engine.result();
    engine.clear_result();

    engine.start(endless_run(2));
    wait_for_tiles(engine, 2);
    ASSERT_TRUE(engine.is_running());
    // Each worker is on a tile nearly all the time: the count a cancel waits for.
    std::int32_t most_in_progress = 0;
    for (int i = 0; i < 50; ++i) {
        const std::int32_t in_progress = engine.tiles_in_progress();
        EXPECT_LE(in_progress, 2);
        most_in_progress = std::max(most_in_progress, in_progress);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(most_in_progress, 1);
    engine.cancel();
    wait_for_end(engine);
    EXPECT_EQ(engine.tiles_in_progress(), 0);

    EXPECT_FALSE(engine.has_result());
    EXPECT_EQ(engine.run_error(), "");
    EXPECT_EQ(engine.result().threads, previous.threads);
    EXPECT_EQ(engine.result().date, previous.date);
    ASSERT_EQ(engine.tile_count(), 2040);
    EXPECT_GE(engine.tiles_completed(), 2);
    EXPECT_LT(engine.tiles_completed(), 2040);

    // What was counted is exactly what was rendered; every other tile is untouched.
    const std::vector<Tile>& tiles = engine.tiles_of_last_run();
    EXPECT_EQ(count_with_status(tiles, TileStatus::done), engine.tiles_completed());
    EXPECT_EQ(count_with_status(tiles, TileStatus::rendering), 0);
    const std::vector<std::uint8_t> frame = frame_after_run(engine);
    for (const Tile& tile : tiles) {
        ASSERT_TRUE(tile_is(frame, 1920, tile, tile.status == TileStatus::done)) << "tile " << tile.index;
    }
}

TEST(BenchmarkEngine, StartDuringARunChangesNothing) {
    BenchmarkEngine engine;
    engine.start(endless_run(1));
    wait_for_tiles(engine, 1);
    ASSERT_TRUE(engine.is_running());
    engine.start(small_run(2));
    EXPECT_TRUE(engine.is_running());
    EXPECT_EQ(engine.frame_width(), 1920);
    EXPECT_EQ(engine.frame_height(), 1080);
    EXPECT_EQ(engine.tile_count(), 2040);
    EXPECT_GE(engine.tiles_completed(), 1);  // not reset
    engine.cancel();
    wait_for_end(engine);
    EXPECT_EQ(engine.tile_count(), 2040);
    EXPECT_FALSE(engine.has_result());
}

TEST(BenchmarkEngine, StartDropsAWaitingResultAndResetsTheCounters) {
    BenchmarkEngine engine;
    run_to_end(engine, small_run(1));
    ASSERT_TRUE(engine.has_result());
    ASSERT_EQ(engine.tiles_completed(), 9);

    engine.start(endless_run(1));
    EXPECT_FALSE(engine.has_result());
    // One worker needs far longer than this test's next statement for 9 tiles of the long run.
    EXPECT_LT(engine.tiles_completed(), 9);
    engine.cancel();
    wait_for_end(engine);
    EXPECT_FALSE(engine.has_result());
}

TEST(BenchmarkEngine, CancelBetweenRunsDoesNotAffectTheNextRun) {
    BenchmarkEngine engine;
    engine.cancel();  // before any run
    run_to_end(engine, small_run(2));
    EXPECT_TRUE(engine.has_result());
    EXPECT_EQ(engine.tiles_completed(), 9);

    engine.start(endless_run(2));
    wait_for_tiles(engine, 1);
    engine.cancel();
    wait_for_end(engine);
    ASSERT_FALSE(engine.has_result());

    engine.cancel();  // after a cancelled run
    run_to_end(engine, small_run(2));
    EXPECT_TRUE(engine.has_result());
    EXPECT_EQ(engine.tile_count(), 9);
    EXPECT_EQ(engine.tiles_completed(), 9);
    EXPECT_EQ(count_with_status(engine.tiles_of_last_run(), TileStatus::done), 9);
}

// What the interface does every frame: poll the counters, copy the image, and take the result as
// soon as the engine says it is there.
TEST(BenchmarkEngine, PollingDuringARunSeesConsistentProgressImageAndResult) {
    BenchmarkEngine engine;
    const BenchmarkConfig config{.samples = 2, .max_depth = 4, .tile_size = 8, .threads = 2, .width = 64, .height = 48};
    const std::size_t bytes = 64 * 48 * 4;
    std::vector<std::vector<std::uint8_t>> copies;
    std::int32_t last_completed = 0;
    BenchmarkResult taken;

    engine.start(config);
    while (!taken.date.size()) {
        const bool running = engine.is_running();
        const std::int32_t completed = engine.tiles_completed();
        EXPECT_GE(completed, last_completed);
        EXPECT_LE(completed, 48);
        last_completed = completed;
        if (copies.size() < 64) {
            copies.emplace_back(bytes);
            engine.copy_pixels(copies.back().data());
        }
        if (!running && engine.has_result()) {
            taken = engine.result();
            engine.clear_result();
        }
        ASSERT_TRUE(running || !taken.date.empty()) << "the run ended without a result";
    }
    EXPECT_EQ(taken.type, RunType::multi);
    EXPECT_EQ(taken.threads, 2);
    EXPECT_EQ(taken.score, compute_score(taken.time_seconds));

    // Each byte is written once, from 0 to its final value: any copy holds one or the other.
    const std::vector<std::uint8_t> final_frame = frame_after_run(engine);
    std::vector<std::uint8_t> final_copy(bytes);
    engine.copy_pixels(final_copy.data());
    EXPECT_EQ(final_copy, final_frame);
    for (const auto& copy : copies) {
        for (std::size_t i = 0; i < bytes; ++i) {
            ASSERT_TRUE(copy[i] == 0 || copy[i] == final_frame[i]) << "byte " << i;
        }
    }
}

// What a preview does to show only what is new: the tiles finished since its last look, each copied
// on its own. A listed tile is always whole, and every tile is listed once.
TEST(BenchmarkEngine, FinishedTilesAreListedOnceEachAndOnlyWhenWhole) {
    BenchmarkEngine engine;
    const BenchmarkConfig config{.samples = 2, .max_depth = 4, .tile_size = 8, .threads = 3, .width = 64, .height = 44};
    std::vector<std::uint8_t> copy(64 * 44 * 4, 0);
    std::vector<std::int32_t> listed;
    std::int32_t position = 0;
    engine.start(config);
    const std::vector<Tile> tiles = build_tiles(64, 44, 8);
    for (bool running = true; running;) {
        running = engine.is_running();  // read first: a run seen ended has published every tile
        const std::size_t before = listed.size();
        position = engine.finished_tiles(position, listed);
        for (std::size_t k = before; k < listed.size(); ++k) {
            const Tile& tile = tiles[listed[k]];
            engine.copy_pixels(copy.data(), tile.x, tile.y, tile.width, tile.height);
            ASSERT_TRUE(tile_is(copy, 64, tile, true)) << "tile " << tile.index << " listed before it was whole";
        }
    }
    EXPECT_EQ(position, 48);
    std::vector<std::int32_t> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> all(48);
    for (std::int32_t i = 0; i < 48; ++i) all[i] = i;
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(copy, frame_after_run(engine)) << "the tiles' copies make the whole image";

    // A partial run lists its own tiles only, from position 0 again.
    listed.clear();
    run_to_end(engine, config, {5, 40});
    EXPECT_EQ(engine.finished_tiles(0, listed), 2);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::int32_t>{5, 40}));
}

TEST(BenchmarkEngine, DestroyingItDuringARunStopsTheRun) {
    auto engine = std::make_unique<BenchmarkEngine>();
    engine->start(endless_run(2));
    wait_for_tiles(*engine, 1);
    ASSERT_TRUE(engine->is_running());
    // Returns once the tiles in progress are done: without the cancel in the destructor it would
    // render the remaining 2000-odd tiles first.
    engine.reset();
}

}  // namespace
}  // namespace pyrelite
