// The verdict on a stability test that has ended, and the tile rate followed while it runs. The
// runner's `stress` and `scaling` and the window's stability test all ask these, so that a test
// passes, fails and slows down by the same rules whichever program ran it; each words the outcome
// its own way.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "bench/stress_loop.h"

namespace pyrelite {

// What a stability test that has ended leaves behind for the verdict.
struct FinishedStress {
    std::int64_t tiles_checked = 0;
    std::int64_t wrong_tiles = 0;
    bool cancelled = false;  // the user stopped it before its time was up
    bool failed = false;     // it could not start, or a worker ended before its time
};

// The order is the order of precedence: a wrong tile fails the test whatever else happened.
enum class StressVerdict {
    fail,             // a tile differed: this machine computes wrong results under load
    cancelled,        // cut short: it proved nothing about the time it was meant to last
    error,            // it could not run as asked
    nothing_checked,  // it ended before its first tile was finished: it proves nothing
    pass,             // every tile it checked matched the reference bit for bit
};

StressVerdict judge_stress(const FinishedStress& test);

// "logical processor 5", "logical processor 5 (it began on 3)", "an unknown logical processor":
// where a wrong tile was computed, as both programs name it.
std::string mismatch_processor_text(const TileMismatch& mismatch);

// One reading of the tile rate.
struct RateSample {
    double elapsed_seconds = 0.0;  // since the test began
    std::int64_t tiles_checked = 0;
    double tiles_per_second = 0.0;  // since the previous sample (or the start)
    // That rate over the first full interval's: a rate that falls is a processor slowing down, most
    // often from heat. Unknown until a full first interval has been measured with a tile in it.
    std::optional<double> relative_rate;
};

// Samples the tile rate once an interval. Samples fall on the start plus whole intervals however late
// each is taken, so that a slow reader does not drift; an interval missed altogether (the machine
// slept) is skipped, not made up for with a burst of samples.
class TileRateSampler {
public:
    using Clock = std::chrono::steady_clock;

    TileRateSampler(Clock::time_point start, Clock::duration interval);

    // Whether the interval in which the last sample fell has ended by `now`.
    bool due(Clock::time_point now) const { return now >= next_due_; }
    // The rate since the previous sample, `tiles_checked` being the count at `now`. It may be taken
    // before it is due, as at the end of a test: a first sample short of an interval sets no mark.
    RateSample take(Clock::time_point now, std::int64_t tiles_checked);

    std::int64_t samples_taken() const { return samples_; }
    Clock::time_point last_sample_at() const { return last_time_; }

private:
    Clock::time_point start_;
    Clock::duration interval_;
    Clock::time_point next_due_;
    Clock::time_point last_time_;
    std::int64_t last_tiles_ = 0;
    std::int64_t samples_ = 0;
    double first_rate_ = 0.0;  // tiles per second of the first full interval; 0 until it has passed
};

}  // namespace pyrelite
