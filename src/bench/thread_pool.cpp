#include "bench/thread_pool.h"

#include <stdexcept>
#include <string>

#include "platform/thread_name.h"

namespace pyrelite {

namespace {

void name_worker_thread(std::size_t index) {
    name_this_thread(worker_thread_name_prefix + std::to_string(index));
}

}  // namespace

ThreadPool::ThreadPool(std::size_t thread_count) {
    if (thread_count == 0) throw std::invalid_argument("a thread pool needs at least one worker");
    workers.reserve(thread_count);
    try {
        for (std::size_t i = 0; i < thread_count; ++i) {
            workers.emplace_back([this, i] { worker_loop(i); });
        }
    } catch (...) {
        shutdown();
        throw;
    }
}

ThreadPool::~ThreadPool() {
    shutdown();
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(queue_mutex);
        stopping = true;
    }
    // One wake-up for all: a worker that sees `stopping` with an empty queue leaves without waiting
    // again. (A stop request per worker, each waking every waiter, made a storm of wake-ups that
    // MinGW's thread library did not survive with a thousand workers: the run hung at its end.)
    task_available.notify_all();
    // Each worker leaves only once the queue is empty, so queued tasks still run before the join.
    for (auto& worker : workers) worker.join();
    workers.clear();
}

void ThreadPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(queue_mutex);
        tasks.push_back(std::move(task));
    }
    task_available.notify_one();
}

void ThreadPool::wait_idle() {
    std::unique_lock lock(queue_mutex);
    idle.wait(lock, [this] { return tasks.empty() && in_flight == 0; });
}

void ThreadPool::worker_loop(std::size_t index) {
    name_worker_thread(index);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(queue_mutex);
            task_available.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (tasks.empty()) return;  // stopping
            // Taking the task and counting it happen together, so wait_idle never sees the queue
            // empty while a task sits between the two.
            task = std::move(tasks.front());
            tasks.pop_front();
            ++in_flight;
        }
        task();  // an empty task throws std::bad_function_call; no pool lock is held
        // Release what the task captured before it counts as finished, so that nothing a task
        // holds outlives wait_idle.
        task = nullptr;
        bool now_idle = false;
        {
            std::lock_guard lock(queue_mutex);
            now_idle = --in_flight == 0 && tasks.empty();
        }
        // Only the last task of a batch can make wait_idle's condition true; waking the owner after
        // every task would take a core from the workers for nothing.
        if (now_idle) idle.notify_all();
    }
}

}  // namespace pyrelite
