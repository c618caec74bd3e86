// The benchmark engine: runs one benchmark at a time on a thread of its own and owns everything a
// run produces (the frame buffer, the scene being rendered, the tile list, the progress counters
// and the result).
//
// The interface thread starts a run and then only polls: every query reads an atomic or copies the
// frame buffer, and none of them waits for the run. Workers store finished pixels with relaxed
// atomic byte stores and copy_pixels reads them with the matching loads, so the frame buffer is
// shared without a lock and without a data race.
//
// Every worker of a run renders the one scene the run thread built before the clock started. The
// kernel updates the reference count of a material's shared handle at every hit, so in a
// multi-core run all workers update the same counts: that traffic is part of the work the
// benchmark measures, and the score of a machine with many cores includes it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/records.h"
#include "bench/standard_image.h"
#include "render/scene.h"

namespace pyrelite {

class BenchmarkEngine {
public:
    // Idle, with a zeroed frame buffer of the standard image's size.
    BenchmarkEngine();
    // Cancels a run in progress and waits for its thread: only the tiles being rendered finish.
    ~BenchmarkEngine();

    // The run thread and the tile tasks hold the engine's address.
    BenchmarkEngine(const BenchmarkEngine&) = delete;
    BenchmarkEngine& operator=(const BenchmarkEngine&) = delete;

    // Starts a run of `config` on a new thread, unless a run is in progress (then nothing happens).
    // Clears the frame buffer and the counters and drops a waiting result. A configuration that
    // config_error refuses throws std::invalid_argument with its text, and nothing changes.
    void start(const BenchmarkConfig& config);

    // The same, rendering only the tiles whose indices are listed (taken in increasing order,
    // duplicates removed); tile_count() is then their number. An empty list means every tile. An
    // index outside the tile list is refused like a bad configuration. A completed run of some
    // tiles produces a result as usual.
    void start(const BenchmarkConfig& config, std::vector<std::int32_t> only_tiles);

    // Asks the run in progress to stop: no further tile starts, the tiles being rendered finish,
    // and the run ends without a result. Harmless between runs: start clears the request.
    void cancel();

    bool is_running() const { return running; }
    bool has_result() const { return result_ready; }
    // Complete and stable while has_result() is true and is_running() is false; read it only then.
    const BenchmarkResult& result() const { return last_result; }
    void clear_result() { result_ready = false; }
    // Why the last run ended without a result although nobody cancelled it (its workers could not
    // be started); empty otherwise. Read it only while is_running() is false.
    const std::string& run_error() const { return last_run_error; }

    std::int32_t tiles_completed() const { return tiles_done; }
    std::int32_t tile_count() const { return total_tiles; }
    // The tiles being rendered at this moment: after a cancel, the ones the run still waits for.
    std::int32_t tiles_in_progress() const { return tiles_rendering; }
    // When the timed interval of the latest run began; the clock's epoch before the first run.
    std::chrono::steady_clock::time_point run_started_at() const;

    // The size of the frame buffer, set by start; read them on the thread that calls start.
    std::int32_t frame_width() const { return width; }
    std::int32_t frame_height() const { return height; }

    // A race-free copy of the whole current frame, frame_width() x frame_height() x 4 bytes of RGBA,
    // taken while workers may be writing it. A pixel being written may appear partly written.
    void copy_pixels(std::uint8_t* dst) const;

    // The same for one rectangle of the frame, written into `dst` at the same place: `dst` is laid
    // out as the frame is, frame_width() x frame_height() x 4 bytes.
    void copy_pixels(std::uint8_t* dst, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;

    // The tiles of the latest run in the order they finished, from position `from` of that order:
    // appends their indices to `out` and returns the position after the last one appended (pass
    // it as `from` next time; 0 starts over). A tile is listed once every one of its pixels is
    // stored, so a copy of it taken afterwards shows it whole. Call it on the thread that calls
    // start.
    std::int32_t finished_tiles(std::int32_t from, std::vector<std::int32_t>& out) const;

    // The frame buffer itself, for callers that know no run is writing it (after a run has ended).
    const std::uint8_t* pixels() const { return framebuffer.data(); }

    // The tile list of the latest run with each tile's progress. Read it only while no run is in
    // progress; during a run the workers change the statuses.
    const std::vector<Tile>& tiles_of_last_run() const { return tiles; }

private:
    void run_internal(BenchmarkConfig config, std::vector<std::int32_t> only_tiles);
    void run_timed(const BenchmarkConfig& config, const std::vector<std::int32_t>& only_tiles);
    void render_one_tile(std::int32_t index, const BenchmarkConfig& config);
    void publish_result(const BenchmarkConfig& config, std::int64_t elapsed_nanoseconds, const IntervalClocks& clocks);

    std::atomic<bool> running{false};
    std::atomic<bool> cancel_requested{false};
    std::atomic<bool> result_ready{false};
    std::atomic<std::int32_t> tiles_done{0};
    std::atomic<std::int32_t> total_tiles{0};
    std::atomic<std::int32_t> tiles_rendering{0};
    std::int32_t width = standard_benchmark.width;
    std::int32_t height = standard_benchmark.height;
    std::vector<std::uint8_t> framebuffer;  // RGBA, row by row, top row first
    std::vector<Tile> tiles;                // guarded by tiles_mutex during a run
    // Slot k holds the index of the k-th tile finished, or -1 until its worker publishes it. Sized
    // by start, before the run thread exists.
    std::unique_ptr<std::atomic<std::int32_t>[]> finished_order;
    std::mutex tiles_mutex;
    BenchmarkResult last_result;
    std::string last_run_error;
    // Built by the run thread before its workers exist and only read while they render.
    Scene scene;
    std::thread run_thread;
    std::atomic<std::int64_t> start_time{0};  // steady-clock nanoseconds since its epoch
};

}  // namespace pyrelite
