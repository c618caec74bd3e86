// The progress line of a run on the terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "bench/time_estimate.h"

namespace pyrelite {

inline double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// "  812/2040 tiles   39.8 %   elapsed 1 min 04 s   left ~1 min 37 s". The estimate of the time left
// is shown when there is one.
std::string format_progress(std::int32_t done, std::int32_t total, double elapsed_seconds,
                            std::optional<double> seconds_left = std::nullopt);

// Writes the progress line: rewritten in place on a terminal, and on anything else (a log file, a
// pipe) as a line of its own at most every `quiet_interval`, so logs stay short.
class ProgressReporter {
public:
    ProgressReporter(std::ostream& out, bool is_terminal,
                     std::chrono::steady_clock::duration quiet_interval = std::chrono::seconds(5));

    void update(std::int32_t done, std::int32_t total, double elapsed_seconds,
                std::optional<double> seconds_left = std::nullopt);
    // Ends the line on a terminal so that what follows starts on a fresh one.
    void finish();

private:
    std::ostream& out_;
    bool is_terminal_;
    std::chrono::steady_clock::duration quiet_interval_;
    std::chrono::steady_clock::time_point last_line_{};
    std::size_t last_width_ = 0;
    std::int32_t last_done_ = -1;
};

}  // namespace pyrelite
