#include "app/frame_pacing.h"

#include <algorithm>

namespace pyrelite {

double frame_interval(bool run_in_progress, bool input_seen) {
    if (run_in_progress) return input_seen ? running_input_frame_interval : running_quiet_frame_interval;
    return input_seen ? idle_input_frame_interval : idle_quiet_frame_interval;
}

double seconds_until_next_frame(const FrameTiming& timing) {
    const double interval = frame_interval(timing.run_in_progress, timing.input_seen);
    // A clock read before the frame start (never with a monotonic clock) must not make a longer wait.
    const double elapsed = std::max(0.0, timing.seconds_since_frame_start);
    return std::max(0.0, interval - elapsed);
}

}  // namespace pyrelite
