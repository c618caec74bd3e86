#include "app/frame_pacing.h"

#include <algorithm>

namespace pyrelite {

double frame_interval(bool run_in_progress, bool recent_input) {
    if (run_in_progress) return recent_input ? running_input_frame_interval : running_quiet_frame_interval;
    return recent_input ? idle_input_frame_interval : idle_quiet_frame_interval;
}

double FramePacer::seconds_until_next_frame(bool run_in_progress, double seconds_since_frame_start) const {
    if (frame_requested_) return 0.0;
    const bool recent_input = input_since_frame_start_ || input_in_previous_frame_;
    const double interval = frame_interval(run_in_progress, recent_input);
    // A clock read before the frame start (never with a monotonic clock) must not make a longer wait.
    const double elapsed = std::max(0.0, seconds_since_frame_start);
    return std::max(0.0, interval - elapsed);
}

}  // namespace pyrelite
