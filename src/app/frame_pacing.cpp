#include "app/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace pyrelite {

double running_frame_interval(double frame_cpu_seconds, int processors) {
    // cost / (interval x processors) <= share
    const double interval = frame_cpu_seconds / (measured_share_of_machine * std::max(processors, 1));
    return std::clamp(interval, fastest_running_frame_interval, slowest_running_frame_interval);
}

void FramePacer::note_frame_cost(double cpu_seconds) {
    if (!std::isfinite(cpu_seconds) || cpu_seconds < 0.0) return;  // no measurement
    frame_cost_ += 0.25 * (cpu_seconds - frame_cost_);
}

double FramePacer::seconds_until_next_frame(bool run_in_progress, double seconds_since_frame_start,
                                            double seconds_until_redraw) const {
    if (frame_requested_) return 0.0;
    const bool settling = frames_since_input_ < settle_frames;
    double interval = never;
    if (run_in_progress) {
        interval = running_frame_interval(frame_cost_, processors_);
        if (settling) interval = std::min(interval, running_input_frame_interval);
    } else if (settling) {
        interval = idle_input_frame_interval;
    }
    // A clock read before the frame start (never with a monotonic clock) must not make a longer wait.
    const double elapsed = std::max(0.0, seconds_since_frame_start);
    const double until_interval = std::max(0.0, interval - elapsed);
    return std::min(until_interval, std::max(0.0, seconds_until_redraw));
}

}  // namespace pyrelite
