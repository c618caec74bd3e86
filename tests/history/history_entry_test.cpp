// What the history records of a judged run: the entry of what ran when the verdict scored it, and
// nothing for a run it did not.
#include "history/history_entry.h"

#include <gtest/gtest.h>

#include <vector>

#include "entry_printer.h"
#include "pyrelite_version.h"
#include "support/reference_image.h"

namespace pyrelite {
namespace {

// 4 x 3 tiles of 16 pixels, the last row 8 high: rendered in a moment, with a reference of its own.
constexpr BenchmarkConfig tiny_config{4, 5, 16, 2, 64, 40};

FinishedRun run_of(std::span<const std::uint8_t> frame, std::span<const std::int32_t> only_tiles = {}) {
    const BenchmarkResult result{RunType::multi, 4242, 28.29, tiny_config.threads, "2026-02-03T04:05:06", {}};
    return FinishedRun{tiny_config, result, frame, only_tiles, "Test CPU 9000", {}};
}

TEST(HistoryEntryOfRun, AScoredRunRecordsWhatRanAndNoOtherRunIsRecorded) {
    const std::vector<std::uint8_t> frame = testing::render_frame(tiny_config);
    const testing::OwnedReference reference(tiny_config, frame);

    const FinishedRun scored = run_of(frame);
    const std::optional<HistoryEntry> entry = history_entry_of(scored, judge_run(scored, reference.view()));
    ASSERT_TRUE(entry);
    HistoryEntry expected;
    expected.date = "2026-02-03T04:05:06";
    expected.cpu = "Test CPU 9000";
    expected.type = RunType::multi;
    expected.score = 4242;
    expected.time_seconds = 28.29;
    expected.threads = 2;
    // The image that ran, not the benchmark's defaults.
    expected.resolution_w = 64;
    expected.resolution_h = 40;
    expected.samples = 4;
    expected.version = program_version;
    EXPECT_EQ(*entry, expected);

    std::vector<std::uint8_t> wrong = frame;
    wrong[0] ^= 1;
    const std::int32_t some_tiles[] = {0};
    const struct {
        const char* name;
        FinishedRun run;
    } unscored[] = {
        {"a wrong image", run_of(wrong)},
        {"a partial run", run_of(frame, some_tiles)},
    };
    for (const auto& c : unscored) {
        const RunVerdict verdict = judge_run(c.run, reference.view());
        ASSERT_FALSE(verdict.scored()) << c.name;
        EXPECT_FALSE(history_entry_of(c.run, verdict)) << c.name << " was recorded";
    }
    // Against the benchmark's own reference, the tiny image is a custom run.
    EXPECT_FALSE(history_entry_of(scored, judge_run(scored))) << "a custom run was recorded";
}

}  // namespace
}  // namespace pyrelite
