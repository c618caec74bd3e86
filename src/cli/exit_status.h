// The runner's exit statuses, so that scripts can tell what happened.
#pragma once

namespace pyrelite::exit_status {

inline constexpr int success = 0;
inline constexpr int failure = 1;        // an operation failed (a file could not be written, no worker started),
                                          // a run was interrupted by a suspend, or a stress test ended before it
                                          // had checked a single tile
inline constexpr int usage = 2;          // bad arguments; nothing was started
inline constexpr int wrong_image = 3;     // the rendered image differs from the reference: wrong results
inline constexpr int below_baseline = 4;  // compare: a machine scored below the baseline by more than the limit
inline constexpr int interrupted = 130;  // cancelled by Ctrl-C or SIGTERM (128 + SIGINT)

}  // namespace pyrelite::exit_status
