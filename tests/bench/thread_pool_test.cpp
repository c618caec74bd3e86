#include "bench/thread_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace pyrelite {
namespace {

TEST(ThreadPool, RefusesToStartWithoutWorkers) {
    EXPECT_THROW(ThreadPool pool(0), std::invalid_argument);
}

TEST(ThreadPool, OneWorkerRunsTasksInQueueOrder) {
    std::vector<int> order;  // only the one worker writes it; wait_idle publishes it
    ThreadPool pool(1);
    for (int i = 0; i < 200; ++i) pool.enqueue([&order, i] { order.push_back(i); });
    pool.wait_idle();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, WaitIdleReturnsOnlyWhenEveryTaskHasReturnedAndBeenReleased) {
    std::atomic<int> finished{0};
    auto captured = std::make_shared<int>(0);
    ThreadPool pool(3);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) {
            pool.enqueue([&finished, captured] {
                std::this_thread::yield();
                ++finished;
            });
        }
        pool.wait_idle();
        EXPECT_EQ(finished, 50 * (round + 1));
        // Whatever the tasks captured is already released.
        EXPECT_EQ(captured.use_count(), 1);
    }
}

TEST(ThreadPool, WaitIdleWithoutTasksReturnsAndLaterTasksStillRun) {
    std::atomic<int> ran{0};
    ThreadPool pool(2);
    pool.wait_idle();  // nothing was ever queued: returns at once
    pool.enqueue([&ran] { ++ran; });
    pool.wait_idle();
    // The workers are now asleep on an empty queue; a new task must wake one of them.
    pool.enqueue([&ran] { ++ran; });
    pool.wait_idle();
    EXPECT_EQ(ran, 2);
}

TEST(ThreadPool, DestructionRunsTheTasksStillQueued) {
    std::atomic<int> ran{0};
    std::promise<void> release;
    auto pool = std::make_unique<ThreadPool>(1);
    pool->enqueue([gate = release.get_future().share()] { gate.wait(); });
    for (int i = 0; i < 50; ++i) pool->enqueue([&ran] { ++ran; });
    // The only worker is held by the first task, so shutdown starts with 50 tasks queued.
    std::jthread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    pool.reset();
    EXPECT_EQ(ran, 50);
}

TEST(ThreadPool, WorkersRunSideBySideUnderTheirOwnNames) {
    constexpr int worker_count = 3;
    std::latch all_started(worker_count);
    std::mutex seen_mutex;
    std::set<std::string> seen;  // thread names
    ThreadPool pool(worker_count);
    for (int i = 0; i < worker_count; ++i) {
        pool.enqueue([&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            {
                std::lock_guard lock(seen_mutex);
                seen.emplace(name);
            }
            // Every task waits for the others: this returns only if each ran on a worker of its own.
            all_started.arrive_and_wait();
        });
    }
    pool.wait_idle();
    const std::set<std::string> expected = {"pyrelite-w0", "pyrelite-w1", "pyrelite-w2"};
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace pyrelite
