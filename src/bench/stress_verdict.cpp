/*
 * Judges an ended stability test, words where a wrong tile was computed, and samples the tile
 * rate. The verdict is the first rule that applies: a cancelled test with one wrong tile fails.
 * The sampler keeps the time and count of its last sample, so each rate covers the stretch since
 * then.
 */
#include "bench/stress_verdict.h"

namespace pyrelite {

StressVerdict judge_stress(const FinishedStress& test) {
    if (test.wrong_tiles > 0) return StressVerdict::fail;
    if (test.cancelled) return StressVerdict::cancelled;
    if (test.failed) return StressVerdict::error;
    if (test.tiles_checked == 0) return StressVerdict::nothing_checked;  // a test that checked nothing passes nothing
    return StressVerdict::pass;
}

std::string mismatch_processor_text(const TileMismatch& m) {
    if (m.processor_at_end < 0) return "an unknown logical processor";
    const std::string processor = "logical processor " + std::to_string(m.processor_at_end);
    // A worker the system moved during the tile: either processor may be the faulty one.
    if (m.processor_at_start >= 0 && m.processor_at_start != m.processor_at_end) {
        return processor + " (it began on " + std::to_string(m.processor_at_start) + ")";
    }
    return processor;
}

TileRateSampler::TileRateSampler(Clock::time_point start, Clock::duration interval)
    : start_(start), interval_(interval), next_due_(start + interval), last_time_(start) {}

RateSample TileRateSampler::take(Clock::time_point now, std::int64_t tiles_checked) {
    RateSample sample;
    sample.elapsed_seconds = std::chrono::duration<double>(now - start_).count();
    sample.tiles_checked = tiles_checked;
    const double span = std::chrono::duration<double>(now - last_time_).count();
    sample.tiles_per_second = span > 0.0 ? static_cast<double>(tiles_checked - last_tiles_) / span : 0.0;
    // Only the first sample can set the mark; if it comes early, relative_rate stays empty for the
    // sampler's whole life.
    if (samples_ == 0 && now - start_ >= interval_) first_rate_ = sample.tiles_per_second;
    if (first_rate_ > 0.0) sample.relative_rate = sample.tiles_per_second / first_rate_;
    ++samples_;
    last_time_ = now;
    last_tiles_ = tiles_checked;
    // The guard avoids dividing by a zero interval. With 10 s, a sample at 25 s gives 2 + 1, so
    // the next is due at 30 s.
    if (interval_ > Clock::duration::zero()) next_due_ = start_ + interval_ * ((now - start_) / interval_ + 1);
    return sample;
}

}  // namespace pyrelite
