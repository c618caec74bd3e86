// Keeping the machine awake, against a mock logind on a bus of the test's own and without a bus.
#include "platform/keep_awake.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "support/logind_mock.h"

namespace pyrelite {
namespace {

using testing::Inhibitor;
using testing::pyrelite_inhibitor;

#if PYRELITE_HAVE_SD_BUS

TEST(KeepAwake, HoldsOneSleepInhibitorWhileItLivesAndNoneAfter) {
    if (const std::string missing = testing::missing_bus_tools(); !missing.empty()) GTEST_SKIP() << missing;
    testing::LogindMock logind;
    // Optional, so that the test can end the object's life with reset() while the mock is still
    // there to be asked.
    std::optional<KeepAwake> awake;
    awake.emplace();
    ASSERT_TRUE(awake->held()) << awake->failure();
    EXPECT_EQ(awake->failure(), "");
    EXPECT_EQ(logind.inhibitors(), std::vector<Inhibitor>{pyrelite_inhibitor});

    // A program started meanwhile must not inherit the inhibitor: it would outlive the run.
    const pid_t child = fork();
    // fork copies every open descriptor, and exec closes just those marked close-on-exec. One that
    // stayed open in the sleeping child would hold the inhibitor for up to 30 seconds. _exit is
    // reached only when exec fails, and leaves without running the test program's exit handlers in
    // the child.
    if (child == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    awake.reset();
    // Waits instead of looking once: until the child reaches exec it still has its copy of the
    // descriptor.
    const auto after = logind.wait_for([](const auto& list) { return list.empty(); });
    // The child is killed only after the list was read, so it was there to hold an inherited
    // inhibitor.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(after.empty()) << after.size() << " inhibitors left";
}

TEST(KeepAwake, SaysWhyWithoutABusOrWithoutLogind) {
    {
        testing::NoSystemBus no_bus;
        const KeepAwake awake;
        EXPECT_FALSE(awake.held());
        EXPECT_EQ(awake.failure(), "the system bus is not reachable (No such file or directory)");
    }
    // Asked only here, because the case above needs no bus tools and runs without them.
    if (const std::string missing = testing::missing_bus_tools(); !missing.empty()) GTEST_SKIP() << missing;
    {
        testing::PrivateSystemBus bus_without_logind;
        const KeepAwake awake;
        EXPECT_FALSE(awake.held());
        EXPECT_EQ(awake.failure(), "logind is not running on the system bus");
    }
}

#else

TEST(KeepAwake, ABuildWithoutADBusClientSaysSo) {
    const KeepAwake awake;
    EXPECT_FALSE(awake.held());
    EXPECT_EQ(awake.failure(), "this build has no D-Bus client (it is linked statically)");
}

#endif

}  // namespace
}  // namespace pyrelite
