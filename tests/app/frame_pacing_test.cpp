#include "app/frame_pacing.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(FramePacing, ARunsFramesKeepTheWindowToOnePercentOfTheMachineWithinLimits) {
    struct Case {
        double frame_cost;
        int processors;
        double interval;
    } cases[] = {
        {0.028, 2, 1.75},           // a software renderer on two processors: 28 ms every 1.75 s is 0.8 %
        {0.004, 2, 0.25},
        {0.028, 16, 0.21875},
        {0.0005, 16, 1.0 / 30.0},   // a GPU: no faster than 30 frames a second
        {0.1, 2, 2.0},              // never slower than one frame every 2 s
        {0.0, 1, 1.0 / 30.0},
        {0.008, 0, 1.0},            // a machine that cannot tell its processors counts as one
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(running_frame_interval(c.frame_cost, c.processors), c.interval)
            << c.frame_cost << " s on " << c.processors;
    }
}

TEST(FramePacing, IdleTheLoopSettlesAFewFramesAfterInputThenWaitsForEvents) {
    FramePacer pacer(2);
    for (int frame = 0; frame < settle_frames; ++frame) {
        EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.0), idle_input_frame_interval) << frame;
        pacer.frame_started();
    }
    EXPECT_EQ(pacer.seconds_until_next_frame(false, 0.0), never);
    // Unless the interface will change by itself in a while.
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.0, 4.5), 4.5);

    pacer.note_input();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.01), idle_input_frame_interval - 0.01);
    EXPECT_EQ(pacer.seconds_until_next_frame(false, 0.5), 0.0) << "a frame that took its interval is followed at once";
}

TEST(FramePacing, ARunsIntervalFollowsTheMeasuredCostAndInputShortensIt) {
    FramePacer pacer(2);
    for (int frame = 0; frame < settle_frames; ++frame) pacer.frame_started();
    for (int frame = 0; frame < 40; ++frame) pacer.note_frame_cost(0.016);
    EXPECT_NEAR(pacer.frame_cost(), 0.016, 1e-4);
    EXPECT_NEAR(pacer.seconds_until_next_frame(true, 0.25), 0.75, 1e-2);
    // One slow frame moves the average a quarter of the way; nonsense readings are ignored.
    pacer.note_frame_cost(0.096);
    EXPECT_NEAR(pacer.frame_cost(), 0.036, 1e-4);
    pacer.note_frame_cost(-1.0);
    EXPECT_NEAR(pacer.frame_cost(), 0.036, 1e-4);

    pacer.note_input();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.05), running_input_frame_interval - 0.05);
    // A clock read before the frame start must not make a longer wait.
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, -3.0), running_input_frame_interval);
}

TEST(FramePacing, ARequestedFrameComesAtOnceAndOnlyOnce) {
    // The frame that starts a run asks for the next one at once, so that the run shows without delay.
    FramePacer pacer(2);
    for (int frame = 0; frame < settle_frames; ++frame) pacer.frame_started();
    pacer.request_frame();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.0), 0.0);
    pacer.frame_started();
    EXPECT_EQ(pacer.seconds_until_next_frame(false, 0.0), never);
}

}  // namespace
}  // namespace pyrelite
