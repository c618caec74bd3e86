// The window's stability test: the loop of `pyrelite-cli stress` (StressLoop) on every processor this
// process may use, for 10, 30 or 60 minutes, followed minute by minute and ended with a plain verdict.
// It proves the machine computes right under a long load; it measures nothing, so it is never
// recorded and never shown as a score.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/stress_loop.h"
#include "bench/stress_verdict.h"
#include "sysinfo/cpu_sensors.h"

namespace pyrelite {

// One minute of the test: its tile rate, against the first minute's (TileRateSampler's), and what the
// machine's sensors said at its end (nothing where the machine does not expose them).
struct StabilityMinute {
    double tiles_per_second = 0;
    double relative_rate = 1;  // this minute's rate over the first minute's; 0 when the first had no tile
    CpuSensors sensors;
};

class StabilityTest {
public:
    enum class State { idle, running, passed, failed, cancelled, stopped };

    // The durations a user can choose, in minutes.
    static constexpr std::int32_t duration_choices[] = {10, 30, 60};

    // What the test is made of besides its workers, processors and duration; tests shorten the tile
    // order and corrupt a tile (StressConfig's seams).
    StressConfig settings;
    // Where the clock and the temperature come from; tests put in their own.
    std::function<CpuSensors()> read_sensors = [] { return read_cpu_sensors(); };
    // For tests only: every test lasts this long whatever the choice, and its rate is sampled ten
    // times instead of once a minute. Zero: as chosen.
    std::chrono::steady_clock::duration test_duration{0};

    // Starts the test on `processors` workers, one per logical processor. A test that cannot start
    // (no memory, no thread) ends at once as stopped, saying why.
    void start(std::int32_t minutes, std::int32_t processors);
    // Cancel: no tile begins from now; the test ends once the tiles being rendered are checked.
    void cancel();
    // Once a frame: takes the wrong tiles found, samples the rate each minute, and ends the test
    // once its time is up (or it was cancelled) and its last tiles are checked.
    void update();

    // Whether the test is going on: from start() until an update() sees its last tile checked.
    bool running() const { return state_ == State::running; }
    // Whether the test still has tiles to render or check: false as soon as its time is up (or it
    // was cancelled) and its last tile is checked, before the next update() ends it. Cheap: the
    // frame loop asks it between frames, to draw the end at once.
    bool has_work_left() const;
    State state() const { return state_; }

    // Figures of the latest test, kept after it ends until the next one starts.
    double elapsed_seconds() const;
    double duration_seconds() const { return std::chrono::duration<double>(duration_).count(); }
    std::int64_t tiles_checked() const { return tiles_checked_; }
    std::int64_t errors() const { return errors_; }
    const std::vector<TileMismatch>& mismatches() const { return mismatches_; }
    const std::vector<StabilityMinute>& minutes() const { return minutes_; }
    // How long one point of the chart lasts: a minute, or a tenth of a test's duration in tests.
    std::chrono::steady_clock::duration sample_interval() const { return sample_interval_; }
    // The verdict of a test that has ended ("PASS: ...", "FAIL: ..."); empty before the end.
    const std::string& verdict() const { return verdict_; }

    // The loop while the test is in progress, for the preview; null otherwise.
    const StressLoop* loop() const { return loop_.get(); }

private:
    void finish();

    std::unique_ptr<StressLoop> loop_;
    State state_ = State::idle;
    bool stop_requested_ = false;  // cancelled, or the time is up: the loop was told to stop
    bool cancelled_ = false;
    std::chrono::steady_clock::duration duration_{0};
    std::chrono::steady_clock::duration sample_interval_ = std::chrono::minutes(1);
    std::chrono::steady_clock::time_point started_at_{};
    double ended_after_ = 0;  // seconds, once the test has ended
    std::int64_t tiles_checked_ = 0;
    std::int64_t errors_ = 0;
    std::vector<TileMismatch> mismatches_;
    std::vector<StabilityMinute> minutes_;
    std::optional<TileRateSampler> rates_;  // from the loop's start
    std::string failure_;
    std::string verdict_;
};

// "18 240": a count with its thousands set apart by spaces, as the verdict writes it.
std::string group_thousands(std::int64_t value);

// "12:41": minutes and seconds, as the progress line and the verdict give times into the test.
std::string minutes_and_seconds(double seconds);

}  // namespace pyrelite
