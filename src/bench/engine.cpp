#include "bench/engine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "bench/standard_image.h"
#include "bench/thread_pool.h"
#include "platform/suspend_clocks.h"
#include "platform/thread_name.h"
#include "render/pixels.h"

namespace pyrelite {

namespace {

std::int64_t steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sorted, without duplicates; throws std::invalid_argument for an index outside the tile list.
std::vector<std::int32_t> checked_tile_selection(std::vector<std::int32_t> only_tiles,
                                                 const BenchmarkConfig& config) {
    std::sort(only_tiles.begin(), only_tiles.end());
    only_tiles.erase(std::unique(only_tiles.begin(), only_tiles.end()), only_tiles.end());
    const std::int64_t count = tile_count_for(config.width, config.height, config.tile_size);
    for (std::int32_t index : only_tiles) {
        if (index < 0 || index >= count) {
            throw std::invalid_argument("tile " + std::to_string(index) + " does not exist: the image has " +
                                        std::to_string(count) + " tiles, numbered from 0");
        }
    }
    return only_tiles;
}

}  // namespace

BenchmarkEngine::BenchmarkEngine()
    : framebuffer(static_cast<std::size_t>(standard_benchmark.width) * standard_benchmark.height * 4, 0) {}

BenchmarkEngine::~BenchmarkEngine() {
    // Nobody can read the result of a run whose engine is gone, so stop it at the tiles in
    // progress instead of rendering the rest of the image for nothing.
    cancel_requested = true;
    if (run_thread.joinable()) run_thread.join();
}

void BenchmarkEngine::start(const BenchmarkConfig& config) {
    start(config, {});
}

void BenchmarkEngine::start(const BenchmarkConfig& config, std::vector<std::int32_t> only_tiles) {
    if (const std::string error = config_error(config); !error.empty()) throw std::invalid_argument(error);
    only_tiles = checked_tile_selection(std::move(only_tiles), config);
    if (running) return;

    // The previous run thread has done its last work on the engine (it cleared `running`), so this
    // join returns at once; it also makes everything that run wrote visible here.
    if (run_thread.joinable()) run_thread.join();

    // Reuses the storage while the image does not grow. Resized before the size is recorded, so
    // that a failed allocation changes nothing.
    framebuffer.assign(static_cast<std::size_t>(config.width) * config.height * 4, 0);
    const std::size_t tile_total = only_tiles.empty()
                                       ? static_cast<std::size_t>(tile_count_for(config.width, config.height, config.tile_size))
                                       : only_tiles.size();
    auto order = std::make_unique<std::atomic<std::int32_t>[]>(tile_total);
    for (std::size_t i = 0; i < tile_total; ++i) order[i].store(-1, std::memory_order_relaxed);
    finished_order = std::move(order);
    width = config.width;
    height = config.height;

    tiles_done = 0;
    cancel_requested = false;
    result_ready = false;
    last_run_error.clear();
    running = true;
    try {
        run_thread = std::thread(&BenchmarkEngine::run_internal, this, config, std::move(only_tiles));
    } catch (...) {
        running = false;  // no run exists, so the engine must not look busy forever
        throw;
    }
}

void BenchmarkEngine::cancel() {
    cancel_requested = true;
}

std::chrono::steady_clock::time_point BenchmarkEngine::run_started_at() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(start_time)));
}

void BenchmarkEngine::copy_pixels(std::uint8_t* dst) const {
    copy_frame_pixels(framebuffer.data(), dst, framebuffer.size());
}

void BenchmarkEngine::copy_pixels(std::uint8_t* dst, std::int32_t x, std::int32_t y, std::int32_t w,
                                  std::int32_t h) const {
    for (std::int32_t row = y; row < y + h; ++row) {
        const std::size_t offset = 4 * (static_cast<std::size_t>(row) * width + x);
        copy_frame_pixels(framebuffer.data() + offset, dst + offset, 4 * static_cast<std::size_t>(w));
    }
}

std::int32_t BenchmarkEngine::finished_tiles(std::int32_t from, std::vector<std::int32_t>& out) const {
    const std::int32_t counted = tiles_done;
    std::int32_t position = std::max(from, 0);
    for (; position < counted; ++position) {
        // Acquire pairs with the worker's release: the tile's pixel stores are visible from here on.
        const std::int32_t index = finished_order[position].load(std::memory_order_acquire);
        if (index < 0) break;  // counted, not yet published: the next call takes it
        out.push_back(index);
    }
    return position;
}

void BenchmarkEngine::run_internal(BenchmarkConfig config, std::vector<std::int32_t> only_tiles) {
    name_this_thread("pyrelite-run");
    try {
        run_timed(config, only_tiles);
    } catch (const std::exception& error) {
        // In practice: the workers could not be started. The run ends without a result, and the
        // reason is kept so that the caller does not mistake it for a cancel.
        last_run_error = error.what();
    }
    running = false;  // the last touch of the engine: start may now reuse everything
}

void BenchmarkEngine::run_timed(const BenchmarkConfig& config, const std::vector<std::int32_t>& only_tiles) {
    // The new world replaces the previous run's, whose objects are released here, outside the
    // timed interval.
    scene = build_benchmark_scene();
    scene.camera.image_width = config.width;
    scene.camera.image_height = config.height;
    scene.camera.prepare();

    std::vector<std::int32_t> queue_order = only_tiles;
    {
        std::lock_guard lock(tiles_mutex);
        tiles = build_tiles(config.width, config.height, config.tile_size);
        if (queue_order.empty()) {
            queue_order.resize(tiles.size());
            for (std::size_t i = 0; i < tiles.size(); ++i) queue_order[i] = static_cast<std::int32_t>(i);
        }
        total_tiles = static_cast<std::int32_t>(queue_order.size());
    }

    // The timed interval covers starting the workers, rendering every tile and joining the workers;
    // building the scene and the tile list above is not part of it. The clocks that tell a suspend
    // apart are read just outside it, so that the interval they see covers the timed one.
    tiles_done = 0;
    const SuspendClockReading clocks_before = read_suspend_clocks();
    const std::int64_t begin = steady_nanoseconds();
    start_time = begin;
    {
        ThreadPool pool(static_cast<std::size_t>(config.threads));
        for (std::int32_t index : queue_order) {
            if (cancel_requested) break;
            pool.enqueue([this, index, &config] { render_one_tile(index, config); });
        }
        pool.wait_idle();
    }
    const std::int64_t end = steady_nanoseconds();
    const SuspendClockReading clocks_after = read_suspend_clocks();

    if (cancel_requested) return;  // a cancelled run leaves only its partial image and counters
    publish_result(config, end - begin,
                   IntervalClocks{clocks_before.awake_nanoseconds, clocks_after.awake_nanoseconds,
                                  clocks_before.total_nanoseconds, clocks_after.total_nanoseconds});
}

void BenchmarkEngine::render_one_tile(std::int32_t index, const BenchmarkConfig& config) {
    if (cancel_requested) return;  // the tile stays pending and is not counted
    Tile tile;
    {
        std::lock_guard lock(tiles_mutex);
        tiles[index].status = TileStatus::rendering;
        tile = tiles[index];
    }
    ++tiles_rendering;
    // No engine lock while rendering: tiles never overlap, and pixels are stored atomically.
    render_tile(framebuffer.data(), config.width, config.height, tile.x, tile.y, tile.width, tile.height,
                config.samples, config.max_depth, scene.camera, scene.world, tile_seed(index));
    {
        std::lock_guard lock(tiles_mutex);
        tiles[index].status = TileStatus::done;
    }
    const std::int32_t position = tiles_done++;
    finished_order[position].store(index, std::memory_order_release);
    --tiles_rendering;
}

void BenchmarkEngine::publish_result(const BenchmarkConfig& config, std::int64_t elapsed_nanoseconds,
                                     const IntervalClocks& clocks) {
    const double seconds = elapsed_seconds(elapsed_nanoseconds);
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    last_result = BenchmarkResult{
        .type = run_type_for(config.threads),
        .score = compute_score(seconds),
        .time_seconds = seconds,
        .threads = config.threads,
        .date = format_run_date(now),
        .clocks = clocks,
    };
    // Every field is written before the flag: whoever sees the flag sees the whole result.
    result_ready = true;
}

}  // namespace pyrelite
