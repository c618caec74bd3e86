// The processor time a program's own threads have used, leaving some out: what the window costs the
// machine during a run is the time of every thread but the benchmark's workers (the interface
// thread, the renderer's threads, the run thread, which mostly sleeps).
#pragma once

#include <string>
#include <unordered_set>

namespace pyrelite {

class ThreadCpuTime {
public:
    // Leaves out the threads whose names begin with `excluded_name_prefix`.
    explicit ThreadCpuTime(std::string excluded_name_prefix, std::string task_directory = "/proc/self/task");

    // Seconds used so far by the threads alive now that are not left out; negative when the system
    // does not tell. A thread that ends takes its time with it, so the figure can go down.
    double seconds();

private:
    std::string prefix_;
    std::string task_directory_;
    long ticks_per_second_;
    // Threads found to be left out. Only those are remembered: a new thread carries its creator's
    // name until it names itself, so a thread that counts is looked at again each time.
    std::unordered_set<std::string> excluded_;
};

}  // namespace pyrelite
