// The stability test: standard tiles rendered without pause on every worker, each checked against its
// reference digest the moment it is finished.
//
// An overclocked, undervolted or badly cooled processor fails first as a wrong result, long before it
// crashes. A plain loop of benchmark runs only notices at the end of a run, if at all; because every
// standard tile has a known digest, this test names the wrong tile, the worker and the logical
// processor within the tile's own render time.
//
// It does not use BenchmarkEngine: a run renders each tile once and drains at its end, leaving
// workers idle while the last tiles finish, where a stress test must keep every worker busy for as
// long as it lasts.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/records.h"
#include "render/scene.h"

namespace pyrelite {

// Every tile of the standard image once, in an order that spreads consecutive tiles over the whole
// image (a stride of the tile count over the golden ratio): any stretch of the order mixes sky,
// ground and spheres of every material, so that the tile rate of one minute compares with another's.
std::vector<std::int32_t> stress_tile_order();

// Whether tile `index` of a standard frame matches its reference digest: the check the loop makes
// after every tile, and nearly all that a tile costs it beyond rendering.
bool standard_tile_matches(std::span<const std::uint8_t> frame, std::int32_t index);

struct StressConfig {
    std::int32_t workers = 1;
    // The tiles of the standard image in the order they are rendered, again and again; empty means
    // stress_tile_order().
    std::vector<std::int32_t> tile_order{};
    // A test seam: this tile gets one byte flipped after each rendering, before it is checked, so
    // that a test can see a wrong tile caught. -1 leaves every tile as rendered.
    std::int32_t corrupt_tile = -1;
    // How many tiles are rendered at once at most: the logical processors the test may use. Workers
    // beyond it wait for a turn, so that a stop waits for one tile per processor rather than for a
    // tile per worker, each crawling at a share of a processor. 0: no limit (one per worker).
    std::int32_t processors = 0;
    // No tile begins once this much time has passed since the start: the test ends about a tile's
    // time after it, whenever the caller looks.
    std::chrono::steady_clock::duration duration = std::chrono::steady_clock::duration::max();
    // The logical processors every worker is held to; empty leaves them where the system runs them.
    std::vector<std::int32_t> pin_to{};
};

// A tile whose digest differed from the reference.
struct TileMismatch {
    std::int32_t tile = 0;
    std::int32_t worker = 0;
    // The logical processor the worker ran on when it began the tile and when it finished it
    // (usually the same); -1 where the system cannot tell.
    std::int32_t processor_at_start = -1;
    std::int32_t processor_at_end = -1;
    double seconds = 0.0;  // since the test began, when the tile was finished
};

class StressLoop {
public:
    // Starts the workers at once. A configuration without workers, or with a tile outside the
    // standard image, throws std::invalid_argument; a worker that cannot be
    // started throws std::system_error after the others have been stopped.
    explicit StressLoop(StressConfig config);
    // Stops and waits for the workers.
    ~StressLoop();

    StressLoop(const StressLoop&) = delete;
    StressLoop& operator=(const StressLoop&) = delete;

    // No tile starts after this; the tiles being rendered finish and are checked.
    void stop();
    // Waits until every worker has ended. Call stop() first.
    void wait();
    // Whether the test's duration has passed; no tile begins from then on.
    bool time_is_up() const;

    std::chrono::steady_clock::time_point started_at() const { return start; }
    // Tiles finished and compared with the reference so far, matching or not.
    std::int64_t tiles_checked() const { return checked; }
    std::int64_t mismatch_count() const { return mismatches_found; }
    // Tiles begun and not yet checked: after stop(), what the test still waits for.
    std::int32_t tiles_in_progress() const { return rendering; }
    // The tiles checked so far, each weighted by its cost (standard_tile_weight): a rate of these per
    // second compares runs over different stretches of the image.
    double weighted_tiles_checked() const { return weighted_checked; }
    // The mismatches found since the last call, in the order they were found.
    std::vector<TileMismatch> take_new_mismatches();

    // How many times tile `index` of the standard image has been checked so far: a window showing
    // the test compares it with the count it last saw to find the tiles checked since, which it
    // then copies whole (the count is raised after the tile's pixels are stored).
    std::int64_t times_checked(std::int32_t index) const;
    // A race-free copy of one rectangle of the standard image as the workers have rendered it, into
    // `dst` at the same place: `dst` is laid out as the image is (1920 x 1080 x 4 bytes of RGBA).
    // A tile being rendered again may appear partly written.
    void copy_pixels(std::uint8_t* dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;
    // Why a worker ended before stop() was called (then every worker stops); empty while all is well.
    std::string failure();

private:
    void worker_loop(std::int32_t worker);
    // Waits for a turn to render a tile; false once the test is over (stopped or out of time).
    bool begin_turn();
    void end_turn();
    void check_tile(std::int32_t tile, std::int32_t worker, std::int32_t processor_at_start);

    StressConfig config;
    // One scene for every worker, built before they start, as the benchmark's work is defined: the
    // workers share its objects and update their material handles' reference counts atomically.
    Scene scene;
    std::chrono::steady_clock::time_point start;
    std::vector<std::uint8_t> framebuffer;  // the standard image; each tile is written by one worker at a time
    // One flag per tile: set while a worker renders and checks it. A worker that finds its next tile
    // taken (one slow worker a whole cycle behind the others) moves on to the tile after it.
    std::unique_ptr<std::atomic<bool>[]> tile_busy;
    std::unique_ptr<std::atomic<std::int64_t>[]> tile_checks;  // per tile: how many times it was checked
    std::atomic<std::int64_t> next_in_order{0};
    std::atomic<std::int64_t> checked{0};
    std::atomic<std::int64_t> mismatches_found{0};
    // The turns: at most config.processors tiles are rendered at once, and none begins after a stop.
    std::mutex turn_mutex;
    std::condition_variable turn_free;
    bool stop_requested = false;             // guarded by turn_mutex
    std::atomic<std::int32_t> rendering{0};  // changed under turn_mutex
    std::atomic<double> weighted_checked{0.0};
    std::mutex mismatch_mutex;
    std::vector<TileMismatch> new_mismatches;  // guarded by mismatch_mutex
    std::string worker_failure;                // guarded by mismatch_mutex
    std::vector<std::jthread> workers;
};

}  // namespace pyrelite
