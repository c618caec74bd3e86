// The processor time this program's own threads have used, leaving some out: what the window costs
// the machine during a run is the time of every thread but the benchmark's workers (the interface
// thread, the graphics driver's threads, the run thread, which mostly sleeps).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pyrelite {

// The processor time this process has used so far, all its threads together, in seconds; nothing
// when the system does not tell.
std::optional<double> process_cpu_seconds();

class ThreadCpuTime {
public:
    // Leaves out the threads whose names begin with `excluded_name_prefix`.
    explicit ThreadCpuTime(std::string excluded_name_prefix);
    ~ThreadCpuTime();
    ThreadCpuTime(const ThreadCpuTime&) = delete;
    ThreadCpuTime& operator=(const ThreadCpuTime&) = delete;

    // Seconds used so far by the threads alive now that are not left out; negative when the system
    // does not tell. A thread that ends takes its time with it, so the figure can go down.
    double seconds();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pyrelite
