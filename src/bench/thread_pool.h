// A fixed set of worker threads that run queued tasks first in, first out.
//
// One owning thread constructs the pool, queues tasks, waits for them and destroys the pool; only
// the workers run tasks. The pool knows nothing of what its tasks do. Destroying it runs every task
// still queued, then stops and joins the workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pyrelite {

// Every worker's name begins with this: what tells a benchmark worker from the program's other threads.
inline constexpr const char* worker_thread_name_prefix = "pyrelite-w";

class ThreadPool {
public:
    // Starts `thread_count` workers, named "pyrelite-w0", "pyrelite-w1", ... so that a debugger,
    // a profiler or a test can tell them apart. A pool without workers would never run its tasks,
    // so a count of 0 is refused with std::invalid_argument. If a worker cannot be started, the
    // ones already running are stopped and joined before the std::system_error leaves.
    explicit ThreadPool(std::size_t thread_count);
    ~ThreadPool();

    // Workers hold the pool's address.
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues `task` behind every task queued before it and returns at once. Tasks must not throw.
    void enqueue(std::function<void()> task);

    // Blocks until the queue is empty and no task is running. Every task queued before the call
    // has returned, and has been destroyed, when it returns.
    void wait_idle();

private:
    void worker_loop(std::size_t index);
    void shutdown();

    std::vector<std::thread> workers;
    std::deque<std::function<void()>> tasks;
    std::mutex queue_mutex;
    std::condition_variable task_available;
    std::condition_variable idle;
    bool stopping = false;  // guarded by queue_mutex
    std::atomic<std::int32_t> in_flight{0};  // taken from the queue, not yet returned
};

}  // namespace pyrelite
