// How a history file's content becomes the list of runs: defaults, conversions, the all-or-nothing
// rule, and that loading never changes the file.
#include "entry_printer.h"
#include "history/history_store.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pyrelite {
namespace {

// Each row of a table pairs the text of a history file with the entries and the failure flag that
// loading it must give. The parameterised test writes the text into a fresh folder, loads it
// through a new HistoryStore, then compares the result and rereads the folder to show that nothing
// in it changed. A separate test loads the same file twice, because order and replacement can't be
// seen from one load of one row.
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

// The flag separates two kinds of empty result: a missing file or an empty "runs" array gives no
// entries and no failure, while unreadable content gives no entries and a failure. A row with the
// flag set therefore expects an empty list, even when good runs come before the bad one.
struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    std::vector<HistoryEntry> expected;
    bool holds_no_history;  // the file exists but is not a readable history
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase; otherwise a failing case would be shown as raw bytes instead of its name.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

const HistoryEntry defaults{};

// `levels` arrays, each inside the one before.
std::string nested(std::size_t levels) {
    // nested(2) is "[[]]". It has no spaces, so the same text serves as input and as the expected
    // stored member, whereas "[1, {}]" comes back as "[1,{}]".
    return std::string(levels, '[') + std::string(levels, ']');
}

// Several failing rows put a valid run before the faulty one, so a loader that kept what it had
// read so far would fail them. The nesting limit is tested on both sides: 64 levels are kept, 65
// make the whole file unreadable.
std::vector<LoadCase> load_cases() {
    return {
        {"missing file", std::nullopt, {}, false},
        {"empty runs", R"({"runs": []})", {}, false},
        {"runs not an array", R"({"runs": 5})", {}, true},
        {"top-level array", R"([{"score": 1}])", {}, true},
        {"object without runs", R"({})", {}, true},
        {"top-level number", "42", {}, true},
        {"empty entry takes every default", R"({"runs": [{}]})", {defaults}, false},
        {"every field",
         R"({"runs": [{"cpu": "Test CPU @ 3.00GHz", "date": "2024-05-06T07:08:09", "resolution_h": 720,
             "resolution_w": 1280, "samples": 64, "score": 812, "threads": 16, "time_seconds": 147.8,
             "type": "multi"}]})",
         {{"2024-05-06T07:08:09", "Test CPU @ 3.00GHz", RunType::multi, 812, 147.8, 16, 1280, 720, 64}},
         false},
        {"a type this version does not know is kept aside as it was",
         R"({"runs": [{"type": "quad"}, {"type": "single"}, {"type": "Multi"}]})",
         {HistoryEntry{.unknown_members = {{"type", "\"quad\""}}}, HistoryEntry{.type = RunType::single},
          HistoryEntry{.unknown_members = {{"type", "\"Multi\""}}}},
         false},
        {"type as a number", R"({"runs": [{"type": 1}]})", {}, true},
        {"numbers truncate toward zero, booleans are 0 and 1, integers are times",
         R"({"runs": [{"score": 12.9, "threads": true, "time_seconds": 5},
                      {"score": -3.7, "threads": false, "samples": true}]})",
         {HistoryEntry{.score = 12, .time_seconds = 5.0, .threads = 1},
          HistoryEntry{.score = -3, .threads = 0, .samples = 1}},
         false},
        {"integers beyond 32 bits are clamped",
         R"({"runs": [{"score": 1e10, "threads": -1e10, "resolution_w": 4294967296,
             "resolution_h": -9223372036854775808, "samples": 18446744073709551615},
             {"score": 2147483647.9, "threads": -2147483648.9, "resolution_w": 99999999999999999999,
             "resolution_h": 2147483647, "samples": -2147483648}]})",
         {HistoryEntry{.score = int32_max, .threads = int32_min, .resolution_w = int32_max,
                       .resolution_h = int32_min, .samples = int32_max},
          HistoryEntry{.score = int32_max, .threads = int32_min, .resolution_w = int32_max,
                       .resolution_h = int32_max, .samples = int32_min}},
         false},
        {"the version is text, and runs before 1.2 have none",
         R"({"runs": [{"score": 7, "version": "1.2.0"}, {"score": 8}, {"version": "\u00e9 \u0000"}]})",
         {HistoryEntry{.score = 7, .version = "1.2.0"}, HistoryEntry{.score = 8},
          HistoryEntry{.version = std::string("\xc3\xa9 \0", 4)}},
         false},
        {"version as a number", R"({"runs": [{"score": 1}, {"version": 1.2}]})", {}, true},
        {"unknown members of a run are kept as JSON text", R"({"version": 2, "runs": [{"score": 7, "note": [1, {}]}]})",
         {HistoryEntry{.score = 7, .unknown_members = {{"note", "[1,{}]"}}}}, false},
        {"unknown members nested 64 levels deep", R"({"runs": [{"x": )" + nested(64) + "}]}",
         {HistoryEntry{.unknown_members = {{"x", nested(64)}}}}, false},
        // Writing such a member back would recurse as deep; no history holds one.
        {"unknown members nested deeper", R"({"runs": [{"x": )" + nested(65) + "}]}", {}, true},
        {"document members nested deeper", R"({"x": )" + nested(100000) + R"(, "runs": []})", {}, true},
        {"text after the closing brace is never read", "{\"runs\": [{\"score\": 3}]}\n} garbage \xff {",
         {HistoryEntry{.score = 3}}, false},
        {"score as a string", R"({"runs": [{"score": 1}, {"score": "812"}]})", {}, true},
        {"time as a boolean", R"({"runs": [{"time_seconds": true}]})", {}, true},
        {"date as null", R"({"runs": [{"score": 1}, {"date": null}]})", {}, true},
        {"cpu as a number", R"({"runs": [{"cpu": 3}]})", {}, true},
        {"a number among the runs", R"({"runs": [{"score": 1}, 7]})", {}, true},
        {"a time too large for a double", R"({"runs": [{"score": 1, "time_seconds": 1e400}]})", {}, true},
        {"syntax error", R"({"runs": [{"score": 1},)", {}, true},
        {"empty file", "", {}, true},
        {"comments are not JSON", "{\"runs\": [] /* none yet */}", {}, true},
        {"invalid UTF-8 in a string", "{\"runs\": [{\"cpu\": \"caf\xe9\"}]}", {}, true},
    };
}

class HistoryLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(HistoryLoading, ReadsTheRunsAndLeavesTheFileAlone) {
    const LoadCase& c = GetParam();
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    // An empty optional writes nothing, while an empty string creates a file of zero bytes; the
    // first is a normal start, the second a failed load.
    if (c.file) testing::write_text(path, *c.file);

    HistoryStore store(path);
    store.load();

    EXPECT_EQ(store.entries(), c.expected);
    EXPECT_EQ(store.load_failed(), c.holds_no_history);
    EXPECT_FALSE(store.save_failed());
    if (c.file) {
        EXPECT_EQ(testing::read_text(path), *c.file);
        // Comparing the whole listing also catches a lock file, a temporary file or a set-aside
        // copy that a load might leave behind.
        EXPECT_EQ(dir.file_names(), std::vector<std::string>{"history.json"});
    } else {
        // Loading a missing history must not create it.
        EXPECT_TRUE(dir.file_names().empty());
    }
}

// Cases are numbered by their position in the table, so a row inserted in the middle changes the
// test names of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryLoading, ::testing::ValuesIn(load_cases()));

// The scores 3, 1, 2 are sorted neither upwards nor downwards, so a store that ordered its runs
// would fail.
TEST(HistoryLoadingOrder, KeepsTheFileOrderAndReplacesTheList) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    testing::write_text(path, R"({"runs": [{"score": 3}, {"score": 1}, {"score": 2}]})");
    HistoryStore store(path);
    store.load();
    store.load();  // a second load replaces the list rather than appending to it
    // Appending would give 6 entries. This has to be an ASSERT, since the lines below index the
    // list.
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.entries()[0].score, 3);
    EXPECT_EQ(store.entries()[1].score, 1);
    EXPECT_EQ(store.entries()[2].score, 2);
}

}  // namespace
}  // namespace pyrelite
