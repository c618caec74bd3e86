// The runner's JSON line, as written for a finished run and read back by what reads results files.
#include "results/run_result.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bench/standard_image.h"
#include "cli/run_report.h"

namespace pyrelite {
namespace {

SystemInfo machine_facts() {
    return SystemInfo{.cpu_name = "Test Processor 9000",
                      .physical_cores = 4,
                      .logical_threads = 8,
                      .base_clock_ghz = 3.2,
                      .l1_cache = "48 KB x 4",
                      .l2_cache = "1.25 MB x 4",
                      .l3_cache = "12 MB",
                      .gpu_name = "Virtio GPU",
                      .vram_unknown = true,
                      .ram_mb = 16384,
                      .os_name = "Debian GNU/Linux 12 (bookworm)",
                      .computer_name = "node-07"};
}

// A scored standard run in a virtual machine that measured its energy, and a custom partial run that
// came out wrong on a machine that slept through it and whose processors were limited.
std::vector<RunReport> finished_runs() {
    RunReport scored;
    scored.config = standard_config(8);
    scored.result = BenchmarkResult{.type = RunType::multi,
                                    .score = 1233,
                                    .time_seconds = 97.25,
                                    .threads = 8,
                                    .date = "2026-12-17T10:00:00",
                                    .clocks = {}};
    scored.tiles_rendered = 2040;
    scored.verdict.compared = true;
    scored.verdict.image =
        ImageCheck{.image_sha256 = std::string(standard_image_digest()), .checked_tiles = {0}, .mismatched_tiles = {}};
    scored.kept_awake = true;
    scored.virtual_machine = VirtualMachine{true, "KVM"};
    scored.emulation = Emulation{true, false, "x86-64"};
    scored.conditions.steal_share = 0.031;
    scored.conditions.throttle_events = 2;
    scored.conditions.average_mhz = 3390.5;
    scored.conditions.energy_joules = 4862.5;
    scored.conditions.average_watts = 50.0;

    RunReport wrong;
    wrong.config = BenchmarkConfig{8, 5, 16, 1, 320, 180};
    wrong.result = BenchmarkResult{.type = RunType::single,
                                   .score = 48000,
                                   .time_seconds = 2.5,
                                   .threads = 1,
                                   .date = "2026-12-17T11:00:00",
                                   .clocks = {}};
    wrong.partial = true;
    wrong.tiles_rendered = 3;
    wrong.verdict.no_score = NoScoreReason::wrong_image;
    wrong.verdict.compared = true;
    wrong.verdict.image = ImageCheck{.image_sha256 = "ab12", .checked_tiles = {0, 4, 9}, .mismatched_tiles = {4, 9}};
    wrong.verdict.suspended_seconds = 12.5;
    wrong.soak_seconds = 30.0;  // a series soaked and cooled: both read back
    wrong.cooldown_seconds = 5.0;
    wrong.virtual_machine = VirtualMachine{true, ""};
    return {scored, wrong};
}

// What a reader gets back is what was written, but for the machine's facts beyond the three that
// comparisons use.
TEST(RunResult, TheWrittenLineReadsBackAsTheSameRecord) {
    const UsableProcessors limited{.count = 2, .machine = 8, .limit = "CPU affinity"};
    for (const RunReport& report : finished_runs()) {
        const RunResult written = run_result_of(report, limited, machine_facts());
        RunResult read;
        ASSERT_EQ(read_run_result(nlohmann::json::parse(run_result_json(written).dump()), read), "");
        RunResult expected = written;
        expected.system = SystemInfo{};
        expected.system.cpu_name = "Test Processor 9000";
        expected.system.os_name = "Debian GNU/Linux 12 (bookworm)";
        expected.system.computer_name = "node-07";
        EXPECT_EQ(read, expected) << run_result_json(written).dump(2);
    }
}

// The figures as the runner states them: a score only when scored, verified only when compared, the
// machine's facts under the names `info --json` gives them.
TEST(RunResult, TheLineStatesTheVerdict) {
    const std::vector<RunReport> runs = finished_runs();
    const nlohmann::json scored = run_result_json(run_result_of(runs[0], UsableProcessors{8, 8, ""}, machine_facts()));
    EXPECT_EQ(scored["score"], 1233);
    EXPECT_EQ(scored["verified"], true);
    EXPECT_EQ(scored["processor_limit"], nullptr);
    EXPECT_EQ(scored["virtual_machine"], "KVM");
    EXPECT_TRUE(scored["throttle_events"].is_number_unsigned());
    EXPECT_EQ(scored["system"]["logical_threads"], 8);
    EXPECT_EQ(scored["system"]["vram_mb"], nullptr);
    EXPECT_FALSE(scored.contains("mismatched_tiles"));
    EXPECT_FALSE(scored.contains("suspended_seconds"));

    const nlohmann::json wrong = run_result_json(run_result_of(runs[1], UsableProcessors{8, 8, ""}, machine_facts()));
    EXPECT_EQ(wrong["score"], nullptr);
    EXPECT_EQ(wrong["verified"], false);
    EXPECT_EQ(wrong["mismatched_tiles"], nlohmann::json({4, 9}));
    EXPECT_EQ(wrong["virtual_machine"], nullptr);  // bare metal
    EXPECT_FALSE(wrong.contains("emulated"));      // the system did not tell
}

// Lines from before a member was recorded, and members of the wrong kind that nothing judges by.
TEST(RunResult, OlderAndOddLinesKeepTheDefaults) {
    const nlohmann::json older = {{"type", "single"},
                                  {"threads", 1},
                                  {"time_seconds", 600.0},
                                  {"score", 200},
                                  {"logical_threads", "eight"},
                                  {"mismatched_tiles", {1, "two", 3.5}},
                                  {"kept_awake", 1},
                                  {"system", {{"cpu_name", 7}}}};
    RunResult read;
    ASSERT_EQ(read_run_result(older, read), "");
    EXPECT_EQ(read.version, "");
    EXPECT_EQ(read.logical_threads, 0);
    EXPECT_EQ(read.mismatched_tiles, std::vector<std::int32_t>{1});
    EXPECT_FALSE(read.kept_awake);
    EXPECT_EQ(read.system.cpu_name, "");
    EXPECT_FALSE(read.config);
    EXPECT_FALSE(read.tiles_rendered);
    EXPECT_EQ(read.environment, RunEnvironment{});
}

}  // namespace
}  // namespace pyrelite
