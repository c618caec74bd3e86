// Holding a thread to processors, and the core types a hybrid processor's lists tell.
#include "platform/processor_pinning.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/core_types.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using testing::ScratchDirectory;
using testing::write_text;

// The processors this thread may use, in ascending order. Under a restricted mask they need not
// start at 0 or be consecutive.
std::vector<std::int32_t> affinity_of_this_process() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<std::int32_t> processors;
    for (int p = 0; p < CPU_SETSIZE; ++p) {
        if (CPU_ISSET(p, &set)) processors.push_back(p);
    }
    return processors;
}

TEST(PinThisThread, AThreadHeldToAProcessorRunsOnlyThere) {
    // Tries only processors in the present mask, since pinning to one that is offline or withheld
    // could fail for reasons that have nothing to do with the code tested.
    for (std::int32_t processor : affinity_of_this_process()) {
        std::string error;
        std::vector<int> seen;
        // A thread of its own takes the pinning, so the test's thread keeps its mask for the next
        // round. It is joined at once, which makes it sound to write to error and seen by
        // reference and to read them afterwards.
        std::thread([&] {
            const std::int32_t set[] = {processor};
            error = pin_this_thread(set);
            // One sample could be right by chance. Yielding between the 50 gives the scheduler
            // occasions to move a thread that is not held.
            for (int i = 0; i < 50; ++i) {
                seen.push_back(sched_getcpu());
                std::this_thread::yield();
            }
        }).join();
        ASSERT_EQ(error, "") << processor;
        for (int cpu : seen) EXPECT_EQ(cpu, processor);
    }
}

TEST(PinThisThread, SaysWhyItCannot) {
    std::string error;
    std::thread([&] {
        // Far above the 1024 processors that a glibc cpu_set_t has room for, so the number must be
        // refused without being set as a bit in one.
        const std::int32_t beyond_the_machine[] = {100000};
        error = pin_this_thread(beyond_the_machine);
    }).join();
    EXPECT_NE(error.find("logical processor 100000"), std::string::npos) << error;
    EXPECT_EQ(pin_this_thread({}), "no processor to run on");
}

TEST(CoreTypes, ReadFromThePerfEventSourcesOfAHybridProcessor) {
    struct Case {
        const char* name;
        // An absent file and an empty list are separate cases: nullopt creates no directory at
        // all, while "\n" creates a file that names no processor.
        std::optional<std::string> core, atom;              // the cpus files; nullopt: absent
        // What the lists expand to, with both ends of a range included: "0,2,4-5" gives 0, 2, 4
        // and 5.
        std::vector<std::int32_t> performance, efficiency;  // both empty: no core types
    };
    const std::vector<Case> cases = {
        {"6 P-cores with 2 threads each and 8 E-cores",
         "0-11\n",
         "12-19\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {12, 13, 14, 15, 16, 17, 18, 19}},
        {"lists with gaps (processors offline)", "0,2,4-5\n", "8-9,11\n", {0, 2, 4, 5}, {8, 9, 11}},
        {"cores all alike: only the cpu source", std::nullopt, std::nullopt, {}, {}},
        {"a hybrid processor with its E-cores all offline", "0-7\n", "\n", {}, {}},
        {"a list that is not one", "0-3\n", "4-x\n", {}, {}},
        {"a backwards range", "0-3\n", "9-4\n", {}, {}},
    };
    for (const Case& c : cases) {
        ScratchDirectory root;
        const std::filesystem::path devices = std::filesystem::path(root.path()) / "sys/devices";
        if (c.core) {
            std::filesystem::create_directories(devices / "cpu_core");
            write_text((devices / "cpu_core/cpus").string(), *c.core);
        }
        if (c.atom) {
            std::filesystem::create_directories(devices / "cpu_atom");
            write_text((devices / "cpu_atom/cpus").string(), *c.atom);
        }
        const std::vector<CoreType> types = core_types_under(root.path());
        // Core types are told only when both lists can be read and name processors. With "0-3" and
        // "4-x" the first list is good, yet the result must be empty and not hold the performance
        // cores alone.
        if (c.performance.empty()) {
            EXPECT_TRUE(types.empty()) << c.name;
            continue;
        }
        // Stops the test here if the count is wrong, since the lines below index both elements.
        // Their order is part of what is checked: performance first, then efficiency.
        ASSERT_EQ(types.size(), 2u) << c.name;
        EXPECT_EQ(types[0].name, "performance");
        EXPECT_EQ(types[0].processors, c.performance) << c.name;
        EXPECT_EQ(types[1].name, "efficiency");
        EXPECT_EQ(types[1].processors, c.efficiency) << c.name;
    }
}

}  // namespace
}  // namespace pyrelite
