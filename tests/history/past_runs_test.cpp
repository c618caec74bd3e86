/*
 * Checks how latest_run_like picks one earlier run out of a list that goes from oldest to newest.
 * The entries differ in type, threads, processor, resolution, time or version, and each has a
 * one-digit date, so the date of the answer tells which entry was chosen. A table of queries runs
 * against that one list, and an empty list is tried last.
 */
#include "history/past_runs.h"

#include <gtest/gtest.h>

#include "pyrelite_version.h"
#include "support/recorded_runs.h"

namespace pyrelite {
namespace {

HistoryEntry past_run(RunType type, std::int32_t threads, const char* date, const char* cpu = "Test CPU") {
    HistoryEntry entry = testing::recorded_run(type, 200, date);
    entry.threads = threads;
    entry.cpu = cpu;
    return entry;
}

TEST(LatestRunLike, TheNewestRunOfTheSameKindOnTheSameProcessor) {
    HistoryEntry other_image = past_run(RunType::multi, 16, "5");
    other_image.resolution_w = 3840;
    HistoryEntry not_timed = past_run(RunType::multi, 16, "6");
    not_timed.time_seconds = 0.0;
    HistoryEntry older_version = past_run(RunType::multi, 16, "8");  // may have measured other work
    older_version.version = "";
    // For multi, 16 threads and "Test CPU" the answer is "2": "1" is older, and "5", "6" and "8"
    // come later but are passed over for their resolution, zero time and empty version.
    const std::vector<HistoryEntry> entries = {
        past_run(RunType::multi, 16, "1"),
        past_run(RunType::multi, 16, "2"),
        past_run(RunType::single, 1, "3"),
        past_run(RunType::multi, 8, "4"),
        other_image,
        not_timed,
        past_run(RunType::multi, 16, "7", "Other CPU"),
        older_version,
    };
    const struct {
        RunType type;
        std::int32_t threads;
        const char* cpu;
        const char* date;  // of the run found; empty for none
    } cases[] = {
        {RunType::multi, 16, "Test CPU", "2"}, {RunType::single, 1, "Test CPU", "3"},
        {RunType::multi, 8, "Test CPU", "4"},  {RunType::multi, 16, "Other CPU", "7"},
        {RunType::multi, 32, "Test CPU", ""},  {RunType::single, 1, "Other CPU", ""},
    };
    for (const auto& c : cases) {
        const auto found = latest_run_like(entries, c.type, c.threads, c.cpu);
        // No entry has an empty date, so "" can only mean that nothing was found.
        EXPECT_EQ(found ? found->date : "", c.date) << stored_name(c.type) << " " << c.threads << " " << c.cpu;
    }
    EXPECT_FALSE(latest_run_like({}, RunType::multi, 16, "Test CPU"));
}

}  // namespace
}  // namespace pyrelite
