/*
 * Checks what a finished run reports in two forms: the environment members added to a JSON object
 * and the text printed for a reader. The JSON test sends a machine, an emulation and conditions
 * through run_environment into write_environment and compares the whole object, so an extra member
 * fails it as a missing one does. The text test fills a RunReport by hand and looks for exact
 * passages in what print_report writes.
 */
#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "results/run_result.h"

namespace pyrelite {
namespace {

// What the machine does not tell stays out of the JSON; bare metal is null, not absent.
TEST(RunReport, EnvironmentMembersOnlyWhereKnown) {
    RunConditions measured;
    measured.steal_share = 0.18;
    measured.throttle_events = 2;
    measured.average_mhz = 3400.0;
    measured.energy_joules = 812.0;
    measured.average_watts = 37.5;
    struct Case {
        VirtualMachine machine;
        Emulation emulation;
        RunConditions conditions;
        nlohmann::json expected;
    };
    // From nothing known to everything known. In the middle row the empty machine name must become
    // null, and an emulation flag that is false must still be written.
    const Case cases[] = {
        {{}, {}, {}, nlohmann::json::object()},
        {{true, ""}, {true, false, "x86-64"}, {}, {{"virtual_machine", nullptr}, {"emulated", false}}},
        {{true, "KVM"}, {true, true, "x86-64"}, measured,
         {{"virtual_machine", "KVM"}, {"emulated", true}, {"steal_share", 0.18}, {"throttle_events", 2},
          {"average_mhz", 3400.0}, {"energy_joules", 812.0}, {"average_watts", 37.5}}},
    };
    for (const Case& c : cases) {
        // An object from the start: a default json is null, which would not equal the first row's
        // empty object when nothing is written.
        nlohmann::json j = nlohmann::json::object();
        write_environment(j, run_environment(c.machine, c.emulation, c.conditions));
        EXPECT_EQ(j, c.expected);
    }
}

// The closing lines: the energy, then what disturbed the run.
TEST(RunReport, ClosingLinesNameTheEnergyAndTheDisturbances) {
    RunReport report;
    report.result.type = RunType::multi;
    report.verdict.no_score = NoScoreReason::emulated;
    report.verdict.emulated_on = "x86-64";
    report.conditions.steal_share = 0.18;
    report.conditions.energy_unavailable = "needs permission: run as root or grant read access to energy_uj";
    std::ostringstream out;
    print_report(report, out);
    const std::string text = out.str();
    EXPECT_NE(text.find("  score     none: emulated on an x86-64 processor: the time measures the emulator, not this "
                        "machine\n"),
              std::string::npos)
        << text;
    // Both sentences are one search text beginning with a line break, so the energy must start a
    // line and the hypervisor's share, 0.18 shown as 18 %, must follow it directly.
    EXPECT_NE(text.find("\nenergy: not available (needs permission: run as root or grant read access to energy_uj)\n"
                        "The hypervisor gave 18 % of this virtual machine's processor time to other guests during the "
                        "run: the score is lower than this hardware can reach.\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace pyrelite
