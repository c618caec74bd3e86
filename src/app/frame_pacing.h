// How often the frame loop draws.
//
// The loop would otherwise run as fast as the buffer swap lets it. Where the swap waits for the
// display that is the display's rate, but under a virtual display, in many virtual machines and
// over remote desktops the swap returns at once and the loop would spin, hundreds of frames a
// second, with a software renderer taking whole cores. A CPU benchmark whose own window takes
// processor time from its workers reports a wrong score. So the loop waits for events between
// frames, at most until the next frame is due:
//   - idle, the interface is drawn at up to 60 frames a second while the user is doing something,
//     and 4 when nothing happens (nothing in it moves on its own between runs);
//   - during a run, one frame every one and a half seconds. A software renderer spends 30 to 40
//     milliseconds of processor time on one frame of this window (measured under Xvfb with Mesa's
//     llvmpipe, the interface thread's copy of the frame buffer and the X server included), and
//     the window may take no more than about 2 % of the machine from the workers: one frame a
//     second came to 2 % during a full multi-core run on a busy two-core machine. That rate is
//     still plenty for a preview that fills tile by tile, a progress line and a utilisation graph.
//     Input raises it to 5 frames a second, so that a hover or a click on Cancel is answered
//     within a fraction of a second; events themselves, the close button among them, are handled
//     as soon as they arrive whatever the rate.
// The interval runs from the start of one frame to the start of the next, so the time the frame
// itself took, including a swap that waited for the display, counts toward it: where the display
// paces the loop, the wait is zero.
#pragma once

namespace pyrelite {

struct FrameTiming {
    bool run_in_progress = false;
    bool input_seen = false;                // input or expose events since the last frame began
    double seconds_since_frame_start = 0.0; // since the last frame began
};

inline constexpr double idle_input_frame_interval = 1.0 / 60.0;
inline constexpr double idle_quiet_frame_interval = 1.0 / 4.0;
inline constexpr double running_input_frame_interval = 1.0 / 5.0;
inline constexpr double running_quiet_frame_interval = 1.5;

// The interval between frame starts that applies now.
double frame_interval(bool run_in_progress, bool input_seen);

// How long to wait for events before the next frame; 0 when it is due now.
double seconds_until_next_frame(const FrameTiming& timing);

}  // namespace pyrelite
