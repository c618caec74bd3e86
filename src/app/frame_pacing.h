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
// The frame after a frame that took input comes at the input rate too, even without new input: a
// click's press and release usually arrive together, and the library sees the press in one frame
// and the release, which makes the click, only in the next.
// Each interval runs from the start of one frame to the start of the next, so the time the frame
// itself took, including a swap that waited for the display, counts toward it: where the display
// paces the loop, the wait is zero.
#pragma once

namespace pyrelite {

inline constexpr double idle_input_frame_interval = 1.0 / 60.0;
inline constexpr double idle_quiet_frame_interval = 1.0 / 4.0;
inline constexpr double running_input_frame_interval = 1.0 / 5.0;
inline constexpr double running_quiet_frame_interval = 1.5;

// The interval between frame starts for a run in progress or not, with or without recent input.
double frame_interval(bool run_in_progress, bool recent_input);

// Decides when the next frame is due; the frame loop tells it about input and frame starts.
class FramePacer {
public:
    // Input or expose events were handled.
    void note_input() { input_since_frame_start_ = true; }

    // What the window shows changed without input (a run started or ended): the next frame is due
    // at once.
    void request_frame() { frame_requested_ = true; }

    // A frame begins now.
    void frame_started() {
        input_in_previous_frame_ = input_since_frame_start_;
        input_since_frame_start_ = false;
        frame_requested_ = false;
    }

    // How long to wait for events before the next frame, given the time since the last frame
    // began; 0 when it is due now.
    double seconds_until_next_frame(bool run_in_progress, double seconds_since_frame_start) const;

private:
    bool input_since_frame_start_ = false;
    bool input_in_previous_frame_ = false;
    bool frame_requested_ = false;
};

}  // namespace pyrelite
