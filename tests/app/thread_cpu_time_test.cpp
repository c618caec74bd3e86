/*
 * Builds a fake task directory, one folder per thread, and checks the processor time ThreadCpuTime
 * sums from it, leaving out threads whose names start with the given prefix.
 */
#include "app/thread_cpu_time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

void add_task(const testing::ScratchDirectory& dir, const std::string& id, const std::string& name, int user, int system) {
    std::filesystem::create_directories(dir.file("task/" + id));
    testing::write_text(dir.file("task/" + id + "/comm"), name + "\n");
    // User and system ticks are the 14th and 15th fields, counted with the parenthesised name as
    // one, so a name containing spaces shifts a plain split on blanks.
    testing::write_text(dir.file("task/" + id + "/stat"), id + " (" + name + ") S 1 1 1 0 -1 4194560 100 0 0 0 " +
                                                               std::to_string(user) + " " + std::to_string(system) +
                                                               " 0 0 20 0 1 0 100 0 0\n");
}

TEST(ThreadCpuTime, CountsEveryThreadButTheLeftOutOnes) {
    testing::ScratchDirectory dir;
    add_task(dir, "100", "pyrelite", 30, 20);
    add_task(dir, "101", "pyrelite-w0", 5000, 100);
    add_task(dir, "102", "pyrelite-w1", 4000, 100);
    add_task(dir, "103", "llvm) (pipe-0", 7, 3);  // a name with parentheses and a space
    ThreadCpuTime times("pyrelite-w", dir.file("task"));
    const double tick = 1.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    // 30 + 20 from thread 100 and 7 + 3 from 103.
    EXPECT_DOUBLE_EQ(times.seconds(), 60 * tick);

    // A thread that ends takes its time along; a new one counts from its first look.
    std::filesystem::remove_all(dir.file("task/103"));
    add_task(dir, "104", "pyrelite-run", 1, 1);
    // Thread 103's 10 ticks are gone and 104 adds 2: 50 + 2.
    EXPECT_DOUBLE_EQ(times.seconds(), 52 * tick);
}

TEST(ThreadCpuTime, ThisProcessAndAMissingDirectory) {
    ThreadCpuTime self("pyrelite-w");
    EXPECT_GE(self.seconds(), 0.0);
    // A negative value marks an unreadable directory, distinct from zero time used.
    EXPECT_LT(ThreadCpuTime("pyrelite-w", "/nonexistent/task").seconds(), 0.0);
}

}  // namespace
}  // namespace pyrelite
