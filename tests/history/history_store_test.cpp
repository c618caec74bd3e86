// The store's list: best scores, deleting, and two programs sharing one file.
#include "entry_printer.h"
#include "history/history_store.h"
#include "pyrelite_version.h"
#include "saved_runs.h"
#include "support/recorded_runs.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace pyrelite {
namespace {

// A run of `version`: by default this one's.
HistoryEntry saved_run(RunType type, std::int32_t score, const char* version = program_version) {
    HistoryEntry entry = testing::recorded_run(type, score);
    entry.version = version;
    return entry;
}

// A run whose type this version does not know, as read from a file that says "Single" or "MULTI".
HistoryEntry of_unknown_type(std::int32_t score) {
    HistoryEntry entry = saved_run(RunType::single, score);
    entry.type = std::nullopt;
    return entry;
}

struct BestCase {
    const char* name;
    std::vector<HistoryEntry> entries;
    std::int32_t best_single;
    std::int32_t best_multi;
};

void PrintTo(const BestCase& c, std::ostream* out) {
    *out << c.name;
}

class BestScore : public ::testing::TestWithParam<BestCase> {};

TEST_P(BestScore, IsTheHighestOfExactlyThatTypeOfThisVersionAndNeverBelowZero) {
    const BestCase& c = GetParam();
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    for (const HistoryEntry& entry : c.entries) store.add(entry);
    EXPECT_EQ(store.best_score(RunType::single), c.best_single);
    EXPECT_EQ(store.best_score(RunType::multi), c.best_multi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestScore,
    ::testing::Values(
        BestCase{"empty", {}, 0, 0},
        BestCase{"mixed",
                 {saved_run(RunType::single, 790), saved_run(RunType::multi, 905), saved_run(RunType::single, 812)},
                 812,
                 905},
        BestCase{"best recorded first", {saved_run(RunType::single, 812), saved_run(RunType::single, 790)}, 812, 0},
        BestCase{"only negative", {saved_run(RunType::single, -5), saved_run(RunType::multi, -1)}, 0, 0},
        BestCase{"runs of a type this version does not know", {of_unknown_type(900), of_unknown_type(800)}, 0, 0},
        // The largest score there is comes only from a time too short to be a measurement: never the best.
        BestCase{
            "largest int", {saved_run(RunType::multi, 2147483647), saved_run(RunType::multi, -2147483647 - 1)}, 0, 0},
        BestCase{"a score that is not its time's",
                 {saved_run(RunType::single, 812),
                  [] {
                      HistoryEntry edited = saved_run(RunType::single, 9000);
                      edited.time_seconds = 147.75;
                      return edited;
                  }()},
                 812,
                 0},
        // Another version may measure other work: a 1.1 score says nothing of 1.2's.
        BestCase{"only runs recorded before versions were",
                 {saved_run(RunType::single, 812, ""), saved_run(RunType::multi, 905, "")},
                 0,
                 0},
        BestCase{"other versions, older and newer",
                 {saved_run(RunType::single, 900, "1.1.0"), saved_run(RunType::single, 700),
                  saved_run(RunType::multi, 990, "99.0.0"), saved_run(RunType::multi, 950, "1.2"),
                  saved_run(RunType::single, 990, "1.2.0 ")},
                 700,
                 0}));

TEST(HistoryStoreRemove, KeepsTheOrderOfTheOthers) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    for (int score : {1, 2, 3}) store.add(saved_run(RunType::single, score));
    store.remove(1);
    const std::vector<HistoryEntry> expected{saved_run(RunType::single, 1), saved_run(RunType::single, 3)};
    EXPECT_EQ(store.entries(), expected);
    HistoryStore reader(store.path());
    reader.load();
    EXPECT_EQ(reader.entries(), expected);
}

// Identical runs cannot be told apart by content; the one at the shown position goes, so the order
// of the rest is what the user saw.
TEST(HistoryStoreRemove, AmongIdenticalRunsRemovesTheOneShown) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    const HistoryEntry a = saved_run(RunType::single, 1);
    const HistoryEntry b = saved_run(RunType::multi, 2);
    for (const HistoryEntry& entry : {a, b, a}) store.add(entry);
    store.remove(2);
    EXPECT_EQ(store.entries(), (std::vector<HistoryEntry>{a, b}));
}

std::vector<std::int32_t> scores_of(const std::vector<HistoryEntry>& entries) {
    std::vector<std::int32_t> scores;
    for (const HistoryEntry& entry : entries) scores.push_back(entry.score);
    return scores;
}

// A history that the user can read but not replace (beside a program whose folder is not writable):
// its runs are listed first and never changed; changes go to the user's own file.
TEST(HistoryStoreReadOnly, ListsTheReadOnlyRunsFirstAndNeverChangesThem) {
    testing::ScratchDirectory dir;
    const std::string read_only = dir.file("beside.json");
    const std::string beside_text = R"({"runs": [{"type": "single", "score": 1}, {"type": "single", "score": 2}]})";
    testing::write_text(read_only, beside_text);
    HistoryStore store(dir.file("history.json"), read_only);
    store.load();
    store.add(saved_run(RunType::multi, 3));
    store.add(saved_run(RunType::multi, 4));
    EXPECT_EQ(store.read_only_count(), 2u);
    EXPECT_EQ(scores_of(store.entries()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    store.remove(1);  // a read-only run
    EXPECT_EQ(scores_of(store.entries()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    store.remove(2);
    EXPECT_EQ(scores_of(store.entries()), (std::vector<std::int32_t>{1, 2, 4}));
    store.restore(saved_run(RunType::multi, 3), 2);
    EXPECT_EQ(scores_of(store.entries()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(store.save_failed());
    EXPECT_EQ(testing::read_text(read_only), beside_text);
    EXPECT_EQ(testing::runs_in(store.path()),
              (std::vector<HistoryEntry>{saved_run(RunType::multi, 3), saved_run(RunType::multi, 4)}));

    testing::write_text(read_only, "{\"runs\": [ typo");
    store.load();
    EXPECT_EQ(store.read_only_count(), 0u);
    EXPECT_EQ(store.read_only_error(), "it is not valid JSON, or a run in it holds a value of the wrong kind");
    EXPECT_EQ(scores_of(store.entries()), (std::vector<std::int32_t>{3, 4}));
}

TEST(HistoryStoreSharing, RunsAddedByTwoStoresAreAllKept) {
    testing::ScratchDirectory dir;
    HistoryStore window(dir.file("history.json"));
    HistoryStore runner(dir.file("history.json"));
    window.load();
    runner.load();
    window.add(saved_run(RunType::single, 1));
    runner.add(saved_run(RunType::multi, 2));  // written over the file the window just wrote
    window.add(saved_run(RunType::single, 3));
    const std::vector<HistoryEntry> all{saved_run(RunType::single, 1), saved_run(RunType::multi, 2),
                                        saved_run(RunType::single, 3)};
    EXPECT_EQ(window.entries(), all);
    EXPECT_EQ(runner.entries(),
              (std::vector<HistoryEntry>{saved_run(RunType::single, 1), saved_run(RunType::multi, 2)}));
    HistoryStore reader(window.path());
    reader.load();
    EXPECT_EQ(reader.entries(), all);
}

TEST(HistoryStoreSharing, RemoveDeletesTheRunTheUserSawEvenAfterItMoved) {
    testing::ScratchDirectory dir;
    HistoryStore window(dir.file("history.json"));
    for (int score : {1, 2, 3}) window.add(saved_run(RunType::single, score));
    HistoryStore runner(window.path());
    runner.load();
    runner.remove(0);  // the window still shows 1, 2, 3
    window.remove(1);  // the user deletes 2, which the file now holds at position 0
    EXPECT_EQ(window.entries(), std::vector<HistoryEntry>{saved_run(RunType::single, 3)});
    HistoryStore reader(window.path());
    reader.load();
    EXPECT_EQ(reader.entries(), std::vector<HistoryEntry>{saved_run(RunType::single, 3)});
}

// Both stores show run 2 and both delete it: only the first may say it did.
TEST(HistoryStoreSharing, DeletingARunAlreadyDeletedElsewhereDeletesNothingElseAndSaysSo) {
    testing::ScratchDirectory dir;
    HistoryStore window(dir.file("history.json"));
    for (int score : {1, 2}) window.add(saved_run(RunType::single, score));
    HistoryStore runner(window.path());
    runner.load();
    runner.remove(1);
    EXPECT_FALSE(runner.removed_elsewhere());
    runner.add(saved_run(RunType::multi, 9));
    window.remove(1);  // run 2 is gone already
    EXPECT_TRUE(window.removed_elsewhere());
    EXPECT_FALSE(window.save_failed());
    window.add(saved_run(RunType::single, 3));
    window.remove(2);  // a deletion that finds its run says nothing of the one before
    EXPECT_FALSE(window.removed_elsewhere());
    const std::vector<HistoryEntry> expected{saved_run(RunType::single, 1), saved_run(RunType::multi, 9)};
    EXPECT_EQ(window.entries(), expected);
    HistoryStore reader(window.path());
    reader.load();
    EXPECT_EQ(reader.entries(), expected);
}

// Without the lock, both writers could read the same old file and each write it back with only its
// own run added: runs would go missing.
TEST(HistoryStoreSharing, ConcurrentWritersLoseNothing) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    constexpr int runs_per_writer = 25;
    auto record_runs = [&path](RunType type) {
        HistoryStore store(path);
        store.load();
        for (int i = 0; i < runs_per_writer; ++i) store.add(saved_run(type, i));
    };
    std::thread window(record_runs, RunType::single);
    std::thread runner(record_runs, RunType::multi);
    window.join();
    runner.join();

    HistoryStore reader(path);
    reader.load();
    ASSERT_FALSE(reader.load_failed());
    ASSERT_EQ(reader.entries().size(), 2u * runs_per_writer);
    std::vector<int> next_score{0, 0};  // each writer's runs appear in the order it recorded them
    for (const HistoryEntry& entry : reader.entries()) {
        int& expected = next_score[entry.type == RunType::single ? 0 : 1];
        EXPECT_EQ(entry.score, expected);
        ++expected;
    }
    EXPECT_EQ(dir.file_names(), (std::vector<std::string>{"history.json", "history.json.lock"}));
}

}  // namespace
}  // namespace pyrelite
