/*
 * Renders tiles of the standard image over and over on several threads and compares each result
 * with its reference digest, until the time is up, stop() is called or a worker fails. The
 * constructor checks the settings, prepares the shared scene and frame, then starts the workers. A
 * worker waits for a turn, takes the next tile of the order, claims it by its busy flag, renders
 * and checks it, then gives back tile and turn. turn_mutex guards the turns and the stop request,
 * mismatch_mutex the mismatches and the first failure, so other threads can ask for results
 * meanwhile.
 */
#include "bench/stress_loop.h"

#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/standard_image.h"
#include "bench/thread_pool.h"
#include "bench/time_estimate.h"
#include "platform/current_processor.h"
#include "platform/processor_pinning.h"
#include "platform/thread_name.h"
#include "render/pixels.h"
#include "render/scene.h"

namespace pyrelite {

namespace {

std::int32_t standard_tile_total() { return static_cast<std::int32_t>(standard_tile_digests().size()); }

}  // namespace

std::vector<std::int32_t> stress_tile_order() {
    const std::int32_t count = standard_tile_total();
    // The stride nearest count / golden ratio that visits every tile once (shares no factor with the count).
    std::int32_t stride = static_cast<std::int32_t>(count / 1.6180339887498949 + 0.5);
    while (std::gcd(stride, count) != 1) ++stride;
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        // For 2040 tiles the stride is 1261, and the order begins 0, 1261, 482, 1743: neighbours
        // in time lie far apart in the image. The product is taken in 64 bits so that a larger
        // count cannot overflow it.
        order[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::int64_t{k} * stride % count);
    }
    return order;
}

// The index is not checked here and must be a standard tile's. The tile's pixels must not change
// during the call; check_tile ensures that by running while its worker holds the busy flag.
bool standard_tile_matches(std::span<const std::uint8_t> frame, std::int32_t index) {
    const GoldenTile& golden = standard_tile_digests()[static_cast<std::size_t>(index)];
    const std::int32_t frame_width = standard_config(1).width;
    return tile_digest(frame, frame_width, golden.x, golden.y, golden.width, golden.height) == golden.sha256;
}

StressLoop::StressLoop(StressConfig stress_config) : config(std::move(stress_config)) {
    if (config.workers < 1) {
        throw std::invalid_argument("a stress test needs at least 1 worker, not " + std::to_string(config.workers));
    }
    if (config.processors < 0) {
        throw std::invalid_argument("a stress test cannot run on " + std::to_string(config.processors) + " processors");
    }
    // 0 stands for as many as there are workers, and more turns than workers would be no use. With
    // 8 workers, 0 and 12 both become 8, while 4 lets at most four render at a time.
    if (config.processors == 0 || config.processors > config.workers) config.processors = config.workers;
    if (config.tile_order.empty()) config.tile_order = stress_tile_order();
    // Workers index the busy flags, the counts and the tile list with these numbers unchecked, so
    // a bad one has to be refused before any thread starts.
    for (std::int32_t tile : config.tile_order) {
        if (tile < 0 || tile >= standard_tile_total()) {
            throw std::invalid_argument("tile " + std::to_string(tile) + " is not a tile of the standard image");
        }
    }
    const BenchmarkConfig standard = standard_config(config.workers);
    framebuffer.assign(std::size_t{4} * static_cast<std::size_t>(standard.width) * standard.height, 0);
    // make_unique value-initializes both arrays: no tile is busy and none has been checked.
    tile_busy = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(standard_tile_total()));
    tile_checks = std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(standard_tile_total()));
    scene = build_benchmark_scene();
    scene.camera.image_width = standard.width;
    scene.camera.image_height = standard.height;
    scene.camera.prepare();

    // Set before the first worker exists, since begin_turn() measures the elapsed time from it.
    start = std::chrono::steady_clock::now();
    try {
        for (std::int32_t w = 0; w < config.workers; ++w) {
            workers.emplace_back([this, w] {
                try {
                    worker_loop(w);
                } catch (const std::exception& error) {
                    // In practice: no memory for the worker's tile list, or processors it may not be held
                    // to. The test cannot go on short of a worker.
                    {
                        std::lock_guard lock(mismatch_mutex);
                        // Only the first failure is kept; later ones do not replace it.
                        if (worker_failure.empty()) worker_failure = "worker " + std::to_string(w) + ": " + error.what();
                    }
                    // Frees the workers waiting for a turn as well, even if this one failed while
                    // holding a turn it never gave back.
                    stop();
                }
            });
        }
    } catch (...) {
        // The destructor does not run when the constructor throws. The workers already started are
        // ended and joined here, while the members they use still exist.
        stop();
        wait();
        throw;
    }
}

StressLoop::~StressLoop() {
    // Without the stop, the join would last until the test's time is up.
    stop();
    wait();
}

void StressLoop::stop() {
    {
        // Set under the lock: otherwise a worker that has just tested the condition but is not yet
        // asleep could miss the notification and wait on.
        std::lock_guard lock(turn_mutex);
        stop_requested = true;
    }
    turn_free.notify_all();
}

bool StressLoop::time_is_up() const { return std::chrono::steady_clock::now() - start >= config.duration; }

// Waits until fewer than config.processors workers are rendering. True means the caller holds a
// turn and owes an end_turn(); false means the test is over and no turn was taken.
bool StressLoop::begin_turn() {
    std::unique_lock lock(turn_mutex);
    turn_free.wait(lock, [this] { return stop_requested || rendering < config.processors; });
    // The time is looked at only between tiles, so a tile under way when it runs out is still
    // finished and checked.
    if (!stop_requested && time_is_up()) {
        // The first worker to see the time up ends the test for all, those waiting for a turn too.
        stop_requested = true;
        turn_free.notify_all();
    }
    if (stop_requested) return false;
    ++rendering;
    return true;
}

void StressLoop::end_turn() {
    {
        std::lock_guard lock(turn_mutex);
        --rendering;
    }
    // One turn came free, so one waiting worker is enough to wake.
    turn_free.notify_one();
}

void StressLoop::wait() {
    for (std::jthread& worker : workers) {
        // A joined thread is no longer joinable, so the destructor can call this again after an
        // earlier wait().
        if (worker.joinable()) worker.join();
    }
}

std::string StressLoop::failure() {
    std::lock_guard lock(mismatch_mutex);
    return worker_failure;
}

std::int64_t StressLoop::times_checked(std::int32_t index) const {
    // Acquire pairs with the checking worker's release: the tile's pixels are visible from here on.
    return tile_checks[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
}

void StressLoop::copy_pixels(std::uint8_t* dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    const std::int32_t frame_width = standard_config(1).width;
    for (std::int32_t row = y; row < y + h; ++row) {
        // The same offset serves both sides, so dst must be the start of a whole frame of the
        // standard width, not of the rectangle.
        const std::size_t offset = 4 * (static_cast<std::size_t>(row) * frame_width + x);
        copy_frame_pixels(framebuffer.data() + offset, dst + offset, 4 * static_cast<std::size_t>(w));
    }
}

std::vector<TileMismatch> StressLoop::take_new_mismatches() {
    std::lock_guard lock(mismatch_mutex);
    // Leaves the list empty, so that each mismatch is handed out once.
    return std::exchange(new_mismatches, {});
}

void StressLoop::worker_loop(std::int32_t worker) {
    // Named as the benchmark's workers are, with an "s": what the window costs is measured over every
    // thread but these.
    name_this_thread(std::string(worker_thread_name_prefix) + "s" + std::to_string(worker));
    if (!config.pin_to.empty()) {
        // Done before the first tile. The exception ends in the handler around worker_loop, which
        // records it and stops the whole test.
        if (std::string error = pin_this_thread(config.pin_to); !error.empty()) throw std::runtime_error(error);
    }
    const BenchmarkConfig standard = standard_config(config.workers);
    const std::vector<Tile> tiles = build_tiles(standard.width, standard.height, standard.tile_size);

    const auto order_size = static_cast<std::int64_t>(config.tile_order.size());
    while (begin_turn()) {
        // The counter is shared, so workers take successive places in the order and start over at
        // its end: with 2040 entries, count 2041 means place 1.
        const std::int32_t index = config.tile_order[static_cast<std::size_t>(next_in_order++ % order_size)];
        bool was_busy = false;
        // The order can come round to a tile that another worker is still rendering, most easily
        // when the order is short. Two workers must not write the same pixels, so this one passes
        // the tile over and moves on to the next place. Acquire pairs with the release that ends
        // the other worker's use of the tile.
        if (!tile_busy[static_cast<std::size_t>(index)].compare_exchange_strong(was_busy, true,
                                                                                std::memory_order_acquire)) {
            // The turn goes back before trying again, so a worker that found its tile taken does
            // not keep another from rendering.
            end_turn();
            std::this_thread::yield();
            continue;
        }
        const std::int32_t processor_at_start = current_logical_processor();
        const Tile& tile = tiles[static_cast<std::size_t>(index)];
        // The seed depends on the tile's index alone, not on the worker or the round, so that
        // every rendering can be held to the same digest.
        render_tile(framebuffer.data(), standard.width, standard.height, tile.x, tile.y, tile.width, tile.height,
                    standard.samples, standard.max_depth, scene.camera, scene.world, tile_seed(index));
        if (index == config.corrupt_tile) {
            std::uint8_t* first = framebuffer.data() + 4 * (static_cast<std::size_t>(tile.y) * standard.width + tile.x);
            // Flips the lowest bit of the tile's first byte, 200 becoming 201, so that the check
            // below must report this tile. It comes after the rendering, which would overwrite it.
            store_pixel_byte(first, static_cast<std::uint8_t>(*first ^ 0x01));
        }
        // Runs before the busy flag is cleared: after that another worker may already be
        // overwriting the pixels.
        check_tile(index, worker, processor_at_start);
        // Hands the tile's pixels to whichever worker renders it next.
        tile_busy[static_cast<std::size_t>(index)].store(false, std::memory_order_release);
        end_turn();
    }
}

// What a tile costs beyond its rendering: one digest of its 4 KB and a comparison.
void StressLoop::check_tile(std::int32_t index, std::int32_t worker, std::int32_t processor_at_start) {
    if (!standard_tile_matches(framebuffer, index)) {
        TileMismatch mismatch;
        mismatch.tile = index;
        mismatch.worker = worker;
        mismatch.processor_at_start = processor_at_start;
        // Read again after the work: if it differs from the number at the start, the thread was
        // moved in between and the error cannot be laid to one processor.
        mismatch.processor_at_end = current_logical_processor();
        mismatch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Taken only once the record is filled in, so digesting and rendering never hold up other
        // threads on this lock.
        std::lock_guard lock(mismatch_mutex);
        new_mismatches.push_back(mismatch);
        ++mismatches_found;  // under the lock, so that a mismatch counted is also one that can be taken
    }
    weighted_checked += standard_tile_weight(index);
    // Comes after the mismatch is recorded: a thread that sees this count rise through
    // times_checked() finds the mismatch already listed, unless it has been taken. A tile that
    // differed counts as checked too.
    tile_checks[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_release);
    ++checked;
}

}  // namespace pyrelite
