/*
 * Turns a run's counts and times into one line of text and writes it in one of two ways. On a
 * terminal an update overwrites the line before it, with last_width_ telling how much to cover;
 * elsewhere last_line_ and last_done_ decide whether a new line is due. Calling finish after the
 * last update clears the width and the count for another run.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>

namespace pyrelite {

std::string format_progress(std::int32_t done, std::int32_t total, double elapsed_seconds,
                            std::optional<double> seconds_left) {
    // A total of zero shows 0.0 % instead of dividing by zero.
    const double percent = total > 0 ? 100.0 * done / total : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%5d/%d tiles  %5.1f %%   elapsed %s", done, total, percent,
                  format_duration(elapsed_seconds).c_str());
    std::string line = text;
    if (seconds_left) line += "   left ~" + format_duration(*seconds_left);
    return line;
}

ProgressReporter::ProgressReporter(std::ostream& out, bool is_terminal,
                                   std::chrono::steady_clock::duration quiet_interval)
    : out_(out), is_terminal_(is_terminal), quiet_interval_(quiet_interval) {}

void ProgressReporter::update(std::int32_t done, std::int32_t total, double elapsed_seconds,
                              std::optional<double> seconds_left) {
    const auto now = std::chrono::steady_clock::now();
    const std::string line = format_progress(done, total, elapsed_seconds, seconds_left);
    if (is_terminal_) {
        // Pad with spaces over whatever the previous, longer line left behind.
        const std::size_t pad = last_width_ > line.size() ? last_width_ - line.size() : 0;
        // After a line of 80 characters, one of 76 gets 4 spaces.
        out_ << '\r' << line << std::string(pad, ' ') << std::flush;
        last_width_ = line.size();
        return;
    }
    const bool first = last_done_ < 0;
    const bool due = now - last_line_ >= quiet_interval_ && done != last_done_;
    // With a 5 s interval, updates at 0, 3 and 6 s write at 0 and 6; the final count does not
    // wait, but is not written twice.
    if (first || due || (done == total && done != last_done_)) {
        out_ << line << '\n' << std::flush;
        last_line_ = now;
        last_done_ = done;
    }
}

void ProgressReporter::finish() {
    if (is_terminal_ && last_width_ > 0) out_ << '\n' << std::flush;
    last_width_ = 0;
    last_done_ = -1;
}

}  // namespace pyrelite
