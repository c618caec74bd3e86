// The verdict on a stability test and its tile rate, as the runner and the window both take them.
#include "bench/stress_verdict.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace pyrelite {
namespace {

TEST(StressVerdict, AWrongTileFailsWhateverElseHappenedAndOnlyATestThatCheckedTilesPasses) {
    struct Case {
        const char* name;
        FinishedStress test;
        StressVerdict expected;
    };
    const Case cases[] = {
        {"every tile right", {.tiles_checked = 240}, StressVerdict::pass},
        {"a wrong tile", {.tiles_checked = 240, .wrong_tiles = 1}, StressVerdict::fail},
        {"a wrong tile, then cancelled and a worker failed",
         {.tiles_checked = 240, .wrong_tiles = 3, .cancelled = true, .failed = true},
         StressVerdict::fail},
        {"cancelled", {.tiles_checked = 17, .cancelled = true}, StressVerdict::cancelled},
        {"cancelled before its first tile", {.cancelled = true}, StressVerdict::cancelled},
        {"cancelled while a worker failed",
         {.tiles_checked = 17, .cancelled = true, .failed = true},
         StressVerdict::cancelled},
        {"a worker failed", {.tiles_checked = 17, .failed = true}, StressVerdict::error},
        {"could not start", {.failed = true}, StressVerdict::error},
        {"ended before its first tile", {}, StressVerdict::nothing_checked},
    };
    for (const Case& c : cases) EXPECT_EQ(judge_stress(c.test), c.expected) << c.name;
}

TEST(StressVerdict, AWrongTileNamesBothProcessorsWhenTheWorkerMovedDuringIt) {
    struct Case {
        std::int32_t at_start, at_end;
        const char* expected;
    };
    const Case cases[] = {
        {5, 5, "logical processor 5"},
        {-1, 5, "logical processor 5"},
        {3, 5, "logical processor 5 (it began on 3)"},
        {3, -1, "an unknown logical processor"},
        {-1, -1, "an unknown logical processor"},
    };
    for (const Case& c : cases) {
        TileMismatch m;
        m.processor_at_start = c.at_start;
        m.processor_at_end = c.at_end;
        EXPECT_EQ(mismatch_processor_text(m), c.expected) << c.at_start << " " << c.at_end;
    }
}

using Clock = TileRateSampler::Clock;

// A clock of its own: the test says what time it is.
Clock::time_point at(double seconds) {
    const Clock::time_point start{std::chrono::hours(1000)};
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

TEST(TileRateSampler, ReportsTheRateSinceTheLastSampleAgainstTheFirstFullIntervalOnAGridThatNeverDrifts) {
    TileRateSampler sampler(at(0), std::chrono::seconds(60));
    struct Step {
        double seconds;
        std::int64_t tiles;
        bool due;  // before the sample is taken
        double rate;
        std::optional<double> relative;
    };
    const Step steps[] = {
        // Taken half a second late: the rate is over the 60.5 s that passed, and sets the mark.
        {60.5, 121, true, 2.0, 1.0},
        // Due on the minute, not 60 s after the late sample.
        {120.0, 181, true, 60.0 / 59.5, (60.0 / 59.5) / 2.0},
        // Early, as at the end of a test.
        {150.0, 211, false, 1.0, 0.5},
        {180.0, 271, true, 2.0, 1.0},
        // Two intervals missed (the machine slept): one sample, then the grid goes on from there.
        {330.0, 571, true, 2.0, 1.0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(sampler.due(at(step.seconds)), step.due) << step.seconds;
        const RateSample sample = sampler.take(at(step.seconds), step.tiles);
        EXPECT_DOUBLE_EQ(sample.elapsed_seconds, step.seconds);
        EXPECT_EQ(sample.tiles_checked, step.tiles);
        EXPECT_DOUBLE_EQ(sample.tiles_per_second, step.rate) << step.seconds;
        ASSERT_EQ(sample.relative_rate.has_value(), step.relative.has_value()) << step.seconds;
        if (step.relative) {
            EXPECT_DOUBLE_EQ(*sample.relative_rate, *step.relative) << step.seconds;
        }
        EXPECT_EQ(sampler.last_sample_at(), at(step.seconds));
    }
    EXPECT_EQ(sampler.samples_taken(), 5);
    EXPECT_FALSE(sampler.due(at(359.9))) << "the missed intervals are made up for";
    EXPECT_TRUE(sampler.due(at(360.0)));
}

TEST(TileRateSampler, SetsNoMarkFromAShortOrAnEmptyFirstInterval) {
    struct Case {
        const char* name;
        double first_seconds;
        std::int64_t first_tiles;
    };
    const Case cases[] = {
        {"a first sample before a full interval", 10.0, 20},
        {"a first interval without a tile", 60.0, 0},
    };
    for (const Case& c : cases) {
        TileRateSampler sampler(at(0), std::chrono::seconds(60));
        EXPECT_FALSE(sampler.take(at(c.first_seconds), c.first_tiles).relative_rate) << c.name;
        const RateSample later = sampler.take(at(120.0), c.first_tiles + 120);
        EXPECT_GT(later.tiles_per_second, 0.0) << c.name;
        EXPECT_FALSE(later.relative_rate) << c.name << ": compared with a mark never set";
    }
}

}  // namespace
}  // namespace pyrelite
