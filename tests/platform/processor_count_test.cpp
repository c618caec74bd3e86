/*
 * Checks the two limits on how many processors the program may use: the CPU quota of its control
 * group and the affinity of the process. The quota cases build a small cgroup tree in a scratch
 * directory and pass its root and the text of /proc/self/cgroup to the reader, so the machine's
 * own groups play no part. The affinity test works on the real process, and changes its mask for a
 * moment.
 */
#include "platform/processor_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/cgroup_cpu_quota.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using testing::ScratchDirectory;
using testing::write_text;

struct QuotaCase {
    const char* name;
    std::string self_cgroup;  // /proc/self/cgroup
    // Each text is a quota and a period in microseconds, or "max" for no quota. An empty group
    // path puts cpu.max in the root of the tree.
    std::vector<std::pair<std::string, std::string>> cpu_max;  // group path -> cpu.max
    // The smallest quota divided by its period, rounded up: 200001 / 100000 gives 3, and 150000 /
    // 100000 gives 2 although the group above it allows 8. Empty when no usable limit is found.
    std::optional<std::int32_t> expected;
};

TEST(CgroupCpuQuota, ReadsTheSmallestQuotaOfTheGroupAndItsParentsRoundedUp) {
    const std::vector<QuotaCase> cases = {
        {"a container whose own root holds the quota", "0::/\n", {{"", "400000 100000"}}, 4},
        {"a fraction of a processor lets one worker run", "0::/\n", {{"", "20000 100000"}}, 1},
        {"two and a half processors let three workers share them", "0::/app\n", {{"/app", "250000 100000"}}, 3},
        {"a period that does not divide evenly", "0::/app\n", {{"/app", "200001 100000"}}, 3},
        {"a parent's limit applies below it", "0::/kubepods/pod1/c1\n",
         {{"/kubepods/pod1/c1", "max 100000"}, {"/kubepods/pod1", "150000 100000"}, {"/kubepods", "800000 100000"}}, 2},
        {"the group's own limit is the smaller", "0::/a/b\n", {{"/a/b", "100000 100000"}, {"/a", "800000 100000"}}, 1},
        {"no limit anywhere", "0::/user.slice/session-1.scope\n",
         {{"/user.slice/session-1.scope", "max 100000"}, {"/user.slice", "max 100000"}}, std::nullopt},
        {"no cpu.max files (the root group, or the controller off)", "0::/\n", {}, std::nullopt},
        {"only the old hierarchies", "4:memory:/x\n1:cpu:/\n", {{"", "100000 100000"}}, std::nullopt},
        {"a file that makes no sense", "0::/a\n", {{"/a", "lots 100000"}}, std::nullopt},
        {"a zero period", "0::/a\n", {{"/a", "100000 0"}}, std::nullopt},
        {"the unified line among the old ones", "12:cpu,cpuacct:/\n0::/svc\n", {{"/svc", "300000 100000"}}, 3},
    };
    for (const QuotaCase& c : cases) {
        // A new tree for each case, so that no cpu.max of an earlier one is read as a parent's
        // limit.
        ScratchDirectory root;
        for (const auto& [group, text] : c.cpu_max) {
            std::filesystem::create_directories(root.path() + group);
            write_text(root.path() + group + "/cpu.max", text + "\n");
        }
        EXPECT_EQ(cgroup_cpu_quota_processors(root.path(), c.self_cgroup), c.expected) << c.name;
    }
}

// The process's real affinity: held to one processor, it may use one, and says why.
TEST(UsableProcessors, FollowTheAffinityOfThisProcess) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const UsableProcessors free = usable_processors();
    EXPECT_EQ(free.machine, logical_processor_count());
    EXPECT_LE(free.count, free.machine);
    // With a single processor to start from, narrowing the mask would change nothing that could be
    // seen.
    if (free.machine < 2 || CPU_COUNT(&original) < 2) GTEST_SKIP() << "needs a process free to use two processors";

    // Takes a processor from the present mask, since number 0 may not be in it. The count of at
    // least two checked above guarantees that the loop ends.
    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const UsableProcessors held = usable_processors();
    // Put back before the results are checked, as later tests in this process would otherwise stay
    // on one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);

    EXPECT_EQ(held.count, 1);
    // The mask lowers count alone; machine still tells how many processors there are.
    EXPECT_EQ(held.machine, free.machine);
    EXPECT_TRUE(held.limited());
    EXPECT_EQ(held.limit, "CPU affinity");
}

}  // namespace
}  // namespace pyrelite
