#include "platform/thread_cpu_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <time.h>
#include <thread>

#include "platform/thread_name.h"

namespace pyrelite {
namespace {

// A thread that names itself, keeps a processor busy for `busy` of its own processor time, and then
// stays alive, idle, until `release` is set: its time counts only while it lives.
std::thread busy_thread(const char* name, double busy, std::atomic<bool>& done, std::atomic<bool>& release) {
    return std::thread([name, busy, &done, &release] {
        name_this_thread(name);
        timespec begin{}, now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
        do {
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        } while ((now.tv_sec - begin.tv_sec) + (now.tv_nsec - begin.tv_nsec) * 1e-9 < busy);
        done = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
}

TEST(ThreadCpuTime, CountsTheProgramsThreadsButTheLeftOutOnes) {
    ThreadCpuTime times("pyrelite-w");
    std::atomic<bool> release{false}, worker_done{false}, helper_done{false};
    const double before = times.seconds();
    ASSERT_GE(before, 0.0);

    std::thread worker = busy_thread("pyrelite-w7", 0.3, worker_done, release);
    while (!worker_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double after_worker = times.seconds();
    EXPECT_LT(after_worker - before, 0.15) << "a worker's time was counted";

    // A name with parentheses and a space, as a driver's thread may have.
    std::thread helper = busy_thread("gl) (thread 1", 0.3, helper_done, release);
    while (!helper_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double after_helper = times.seconds();
    EXPECT_GT(after_helper - after_worker, 0.25) << "another thread's time was not counted";

    release = true;
    worker.join();
    helper.join();
}

}  // namespace
}  // namespace pyrelite
