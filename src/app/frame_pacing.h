// How often the frame loop draws.
//
// The loop would otherwise run as fast as the buffer swap lets it. Where the swap waits for the
// display that is the display's rate, but under a virtual display, in many virtual machines and
// over remote desktops the swap returns at once and the loop would spin, hundreds of frames a
// second, with a software renderer taking whole cores. A CPU benchmark whose own window takes
// processor time from its workers reports a wrong score. So the loop waits for events between
// frames, at most until the next frame is due:
//   - idle, the interface is drawn at up to 60 frames a second while the user is doing something,
//     then a few frames more that settle a hover or a click (the library sees a click's press in
//     one frame and its release, which makes the click, in the next), and then nothing at all:
//     the loop sleeps until an event arrives, since nothing in the window moves on its own between
//     runs. The interface may still ask to be drawn again at a given time (a line that disappears
//     after a while).
//   - during a run, as often as the window can afford: the loop measures the processor time a frame
//     costs (the interface thread and the renderer's threads, not the benchmark's workers) and
//     spaces the frames so that the window takes at most 1 % of the processors this process may
//     use (the run's), between 30 frames a second and one every 2 seconds. With a GPU a frame
//     costs well under a millisecond and the preview fills smoothly; with a software renderer (30
//     to 40 ms of processor time a frame under Xvfb with Mesa's llvmpipe) a two-processor machine
//     gets a frame every 2 seconds. Input brings frames to at least 5 a second, so that a hover or
//     a click on Cancel is answered within a fraction of a second; events themselves, the close
//     button among them, are handled as soon as they arrive whatever the rate.
// Each interval runs from the start of one frame to the start of the next, so the time the frame
// itself took, including a swap that waited for the display, counts toward it: where the display
// paces the loop, the wait is zero.
#pragma once

#include <limits>

namespace pyrelite {

inline constexpr double never = std::numeric_limits<double>::infinity();

inline constexpr double idle_input_frame_interval = 1.0 / 60.0;
inline constexpr int settle_frames = 3;  // drawn after the last input before the loop sleeps
inline constexpr double running_input_frame_interval = 1.0 / 5.0;
inline constexpr double fastest_running_frame_interval = 1.0 / 30.0;
inline constexpr double slowest_running_frame_interval = 2.0;
inline constexpr double window_share_of_machine = 0.01;
// The display server's part of each frame (copying it to the screen) is not seen from here: a fifth
// of the share is kept for it, so the frames measured here may take 0.8 %.
inline constexpr double measured_share_of_machine = 0.8 * window_share_of_machine;
// Until a frame has been measured, a frame is taken to cost what a software renderer's does.
inline constexpr double assumed_frame_cost = 0.04;

// The interval between frames during a run, for frames costing `frame_cpu_seconds` of processor
// time on `processors` logical processors: the window's share of them stays at or below 1 % (0.8 %
// measured here), within the fastest and the slowest interval.
double running_frame_interval(double frame_cpu_seconds, int processors);

// Decides when the next frame is due; the frame loop tells it about input, frame starts and what
// the frames cost.
class FramePacer {
public:
    explicit FramePacer(int processors) : processors_(processors < 1 ? 1 : processors) {}

    // Input or expose events were handled.
    void note_input() { frames_since_input_ = 0; }

    // What the window shows changed without input (a run started or ended): the next frame is due
    // at once.
    void request_frame() { frame_requested_ = true; }

    // A frame begins now.
    void frame_started() {
        if (frames_since_input_ < settle_frames) ++frames_since_input_;
        frame_requested_ = false;
    }

    // The processor time the window spent on one frame, as measured; the pacer keeps a running
    // average, so that one slow frame does not slow the preview for long.
    void note_frame_cost(double cpu_seconds);

    // How long to wait for events before the next frame, given the time since the last frame began
    // and the time until the interface changes by itself (`never` when it does not): 0 when the
    // frame is due now, `never` when no frame is due until an event arrives.
    double seconds_until_next_frame(bool run_in_progress, double seconds_since_frame_start,
                                    double seconds_until_redraw = never) const;

    double frame_cost() const { return frame_cost_; }

private:
    int processors_;
    int frames_since_input_ = 0;  // the first frames are drawn as if after input
    bool frame_requested_ = false;
    double frame_cost_ = assumed_frame_cost;
};

}  // namespace pyrelite
