#include "app/frame_pacing.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(FramePacing, IntervalsForARunAndForInput) {
    struct Case {
        bool running;
        bool input;
        double interval;
    };
    const Case cases[] = {
        {false, true, 1.0 / 60.0},  // idle, the user acting: as smooth as a display
        {false, false, 0.25},       // idle and quiet
        {true, true, 0.2},          // a run, the user acting
        {true, false, 1.5},         // a run, nobody at the window
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(frame_interval(c.running, c.input), c.interval) << "running " << c.running << ", input " << c.input;
    }
}

TEST(FramePacing, WaitsForWhatIsLeftOfTheInterval) {
    FramePacer pacer;
    pacer.frame_started();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.0), 0.25);
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(false, 0.1), 0.15);
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.3), 1.2);
    // A clock read before the frame start must not make a longer wait.
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, -3.0), 1.5);
}

TEST(FramePacing, AFrameThatTookItsIntervalOrMoreIsFollowedAtOnce) {
    // This is what happens where the swap waits for a 60 Hz display: the loop is not slowed further.
    FramePacer pacer;
    for (const bool input : {false, true}) {
        if (input) pacer.note_input();
        for (const bool running : {false, true}) {
            const double interval = frame_interval(running, input);
            EXPECT_EQ(pacer.seconds_until_next_frame(running, interval), 0.0);
            EXPECT_EQ(pacer.seconds_until_next_frame(running, interval + 0.5), 0.0);
        }
    }
}

TEST(FramePacing, InputDuringTheWaitBringsTheNextFrameForward) {
    FramePacer pacer;
    pacer.frame_started();
    const double quiet = pacer.seconds_until_next_frame(true, 0.05);
    pacer.note_input();
    const double after_input = pacer.seconds_until_next_frame(true, 0.05);
    EXPECT_DOUBLE_EQ(quiet, 1.45);
    EXPECT_DOUBLE_EQ(after_input, 0.15);
}

TEST(FramePacing, TheFrameAfterAFrameWithInputStillComesAtTheInputRate) {
    // A click's press and release arrive together; the press is seen in one frame and the release,
    // which makes the click, in the next. That one must not wait the quiet interval of a run.
    FramePacer pacer;
    pacer.note_input();
    pacer.frame_started();  // the frame that sees the press
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.0), running_input_frame_interval);
    pacer.frame_started();  // the frame that sees the release
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.0), running_quiet_frame_interval);
}

TEST(FramePacing, ARequestedFrameComesAtOnceAndOnlyOnce) {
    // The frame that starts a run asks for the next one at once, so that the run shows without delay.
    FramePacer pacer;
    pacer.frame_started();
    pacer.request_frame();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.0), 0.0);
    pacer.frame_started();
    EXPECT_DOUBLE_EQ(pacer.seconds_until_next_frame(true, 0.0), running_quiet_frame_interval);
}

}  // namespace
}  // namespace pyrelite
