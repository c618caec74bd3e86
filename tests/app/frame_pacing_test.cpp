#include "app/frame_pacing.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

struct PacingCase {
    FrameTiming timing;
    double expected_wait;
};

TEST(FramePacing, WaitsForWhatIsLeftOfTheIntervalThatApplies) {
    const PacingCase cases[] = {
        // Idle: 60 frames a second while the user acts, 4 otherwise.
        {{false, true, 0.0}, 1.0 / 60.0},
        {{false, true, 0.005}, 1.0 / 60.0 - 0.005},
        {{false, false, 0.0}, 0.25},
        {{false, false, 0.1}, 0.15},
        // During a run: one frame every 1.5 seconds, 5 a second while the user acts.
        {{true, false, 0.0}, 1.5},
        {{true, false, 0.3}, 1.2},
        {{true, true, 0.0}, 0.2},
        {{true, true, 0.05}, 0.15},
    };
    for (const PacingCase& c : cases) {
        EXPECT_NEAR(seconds_until_next_frame(c.timing), c.expected_wait, 1e-12)
            << "running " << c.timing.run_in_progress << ", input " << c.timing.input_seen << ", "
            << c.timing.seconds_since_frame_start << " s since the frame began";
    }
}

TEST(FramePacing, AFrameThatTookItsIntervalOrMoreIsFollowedAtOnce) {
    // This is what happens where the swap waits for a 60 Hz display: the loop is never slowed further.
    for (const bool running : {false, true}) {
        for (const bool input : {false, true}) {
            const double interval = frame_interval(running, input);
            EXPECT_EQ(seconds_until_next_frame({running, input, interval}), 0.0);
            EXPECT_EQ(seconds_until_next_frame({running, input, interval + 0.5}), 0.0);
        }
    }
}

TEST(FramePacing, InputShortensTheWaitAndARunLengthensIt) {
    // Input arriving during a wait makes the next frame due sooner, never later.
    EXPECT_LT(frame_interval(false, true), frame_interval(false, false));
    EXPECT_LT(frame_interval(true, true), frame_interval(true, false));
    // A run never draws faster than the idle interface.
    EXPECT_GT(frame_interval(true, false), frame_interval(false, false));
    EXPECT_GT(frame_interval(true, true), frame_interval(false, true));
}

TEST(FramePacing, AClockThatStandsBeforeTheFrameStartGivesNoLongerWait) {
    EXPECT_EQ(seconds_until_next_frame({true, false, -3.0}), frame_interval(true, false));
}

}  // namespace
}  // namespace pyrelite
