// The exact bytes of history.json, and that what is written reads back unchanged.
#include "entry_printer.h"
#include "history/history_json.h"
#include "history/history_store.h"
#include "platform/file_io.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pyrelite {
namespace {

const HistoryEntry sample_run{
    "2024-05-06T07:08:09", "Test \"Quad\" \\ Core\tCPU \xc3\xa9", RunType::single, 812, 12.0, 1, 1920, 1080, 128};

// Written out by hand: the members in byte order of their keys, two spaces per level, non-ASCII kept
// as it is, and no line break after the final brace.
const char* const one_run_file = R"({
  "runs": [
    {
      "cpu": "Test \"Quad\" \\ Core\tCPU é",
      "date": "2024-05-06T07:08:09",
      "resolution_h": 1080,
      "resolution_w": 1920,
      "samples": 128,
      "score": 812,
      "threads": 1,
      "time_seconds": 12.0,
      "type": "single"
    }
  ]
})";

const char* const empty_file = "{\n  \"runs\": []\n}";

std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string with_line_breaks(const std::string& text, std::string_view line_break) {
    std::string converted;
    for (char c : text) converted += c == '\n' ? std::string(line_break) : std::string(1, c);
    return converted;
}

// As the file holds it: with this system's line breaks (CRLF on Windows).
std::string native(const std::string& text) { return with_line_breaks(text, native_line_break); }

TEST(HistoryLayout, OneRunIsFifteenLinesExactly) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(sample_run);
    const std::string written = testing::read_text(store.path());
    EXPECT_EQ(written, native(one_run_file));
    EXPECT_EQ(line_count(written), 15u);
}

// The version sorts last; a run recorded before 1.2 (above) keeps having none, not an empty one.
TEST(HistoryLayout, ARunOfAVersionRecordsItAsItsLastMember) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    HistoryEntry run = sample_run;
    run.version = "1.2.0";
    store.add(run);
    const std::string written = testing::read_text(store.path());
    EXPECT_NE(written.find(native("      \"type\": \"single\",\n      \"version\": \"1.2.0\"\n    }")),
              std::string::npos)
        << written;
    EXPECT_EQ(line_count(written), 16u);
}

TEST(HistoryLayout, DeletingTheLastRunLeavesThreeLines) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(sample_run);
    store.remove(0);
    const std::string written = testing::read_text(store.path());
    EXPECT_EQ(written, native(empty_file));
    EXPECT_EQ(line_count(written), 3u);
    EXPECT_TRUE(store.entries().empty());
}

TEST(HistoryLayout, RunsFollowEachOtherOldestFirst) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    HistoryEntry second = sample_run;
    second.score = 905;
    store.add(sample_run);
    store.add(second);
    const std::string written = testing::read_text(store.path());
    EXPECT_NE(written.find(native("\"type\": \"single\"\n    },\n    {\n      \"cpu\"")), std::string::npos) << written;
    EXPECT_LT(written.find("\"score\": 812"), written.find("\"score\": 905"));
    EXPECT_EQ(line_count(written), 26u);
}

TEST(HistoryLayout, RemovingPastTheEndWritesNothing) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    const std::string compact = R"({"runs":[{"score":1}]})";  // any rewrite would re-indent it
    testing::write_text(path, compact);
    HistoryStore store(path);
    store.load();
    store.remove(1);
    store.remove(100);
    EXPECT_EQ(testing::read_text(path), compact);
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"history.json"});
}

TEST(HistoryLayout, EitherKindOfLineBreakLoadsTheSame) {
    for (const std::string_view line_break : {"\n", "\r\n"}) {
        testing::ScratchDirectory dir;
        const std::string path = dir.file("history.json");
        testing::write_text(path, with_line_breaks(one_run_file, line_break));
        HistoryStore store(path);
        store.load();
        EXPECT_FALSE(store.load_failed());
        EXPECT_EQ(store.entries(), std::vector<HistoryEntry>{sample_run});
    }
    EXPECT_EQ(format_history_text({sample_run}, "\r\n"), with_line_breaks(one_run_file, "\r\n"));
}

// A newer version may record more than this one knows, in the document and in each run. A delete and
// an add by this version write all of it back, each member in the object it came from.
TEST(HistoryLayout, MembersOfANewerVersionSurviveASaveInPlace) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    testing::write_text(path, R"({"format": 2, "runs": [
        {"score": 1, "gpu": {"name": "Test GPU", "vram_mb": 8192}},
        {"score": 2, "power_watts": [65.5, -0.0], "type": "multi"}],
      "zones": {"nested": [[1, 2], {"deep": null}]}})");
    HistoryStore store(path);
    store.load();
    store.remove(0);
    store.add(HistoryEntry{.date = "2024-05-06T07:08:09", .type = RunType::single, .score = 3});
    EXPECT_FALSE(store.save_failed());
    EXPECT_EQ(testing::read_text(path), native(R"({
  "format": 2,
  "runs": [
    {
      "cpu": "",
      "date": "",
      "power_watts": [
        65.5,
        -0.0
      ],
      "resolution_h": 1080,
      "resolution_w": 1920,
      "samples": 128,
      "score": 2,
      "threads": 0,
      "time_seconds": 0.0,
      "type": "multi"
    },
    {
      "cpu": "",
      "date": "2024-05-06T07:08:09",
      "resolution_h": 1080,
      "resolution_w": 1920,
      "samples": 128,
      "score": 3,
      "threads": 0,
      "time_seconds": 0.0,
      "type": "single"
    }
  ],
  "zones": {
    "nested": [
      [
        1,
        2
      ],
      {
        "deep": null
      }
    ]
  }
})"));
}

// Paths are UTF-8 everywhere; on Windows they reach the file system through the wide-character calls.
// A type this version does not know (a newer version's, or one edited by hand) is written back as it
// was read, and a run that names none is given none.
TEST(HistoryLayout, TypesThisVersionDoesNotKnowSurviveASave) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    testing::write_text(path, R"({"runs": [{"type": "quad"}, {"type": ""}, {"score": 2}]})");
    HistoryStore store(path);
    store.load();
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.entries()[0].type, std::nullopt);
    store.add(HistoryEntry{.type = RunType::single, .score = 3});
    ASSERT_FALSE(store.save_failed());
    const nlohmann::json saved = nlohmann::json::parse(testing::read_text(path));
    EXPECT_EQ(saved["runs"][0]["type"], "quad");
    EXPECT_EQ(saved["runs"][1]["type"], "");
    EXPECT_FALSE(saved["runs"][2].contains("type"));
    EXPECT_EQ(saved["runs"][3]["type"], "single");
}

TEST(HistoryLayout, AFolderNamedOutsideAsciiWorks) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("R\xc3\xa9sultats \xe2\x9c\x93/history.json");
    HistoryStore store(path);
    store.add(sample_run);
    EXPECT_FALSE(store.save_failed());
    HistoryStore reader(path);
    reader.load();
    EXPECT_EQ(reader.entries(), std::vector<HistoryEntry>{sample_run});
    EXPECT_EQ(testing::read_text(path), native(one_run_file));
}

TEST(HistoryRoundTrip, ValuesComeBackBitForBit) {
    constexpr auto int32_min = std::numeric_limits<std::int32_t>::min();
    constexpr auto int32_max = std::numeric_limits<std::int32_t>::max();
    const std::vector<HistoryEntry> runs = {
        {"2024-01-02T03:04:05", "Plain CPU", RunType::single, 812, 147.80000000000001, 1, 1920, 1080, 128},
        {"", "", std::nullopt, 0, 0.1, 0, 0, 0, 0},
        {"x", "\x01\x1f control \n\r\b\f \"quoted\" back\\slash /", RunType::multi, int32_max, 1.0 / 3.0, int32_max,
         int32_min, int32_max, int32_min, "9.\xe2\x9c\x93 \"beta\""},
        {"2099-12-31T23:59:59", "\xe2\x9c\x93 \xf0\x9f\x9a\x80 \xe4\xb8\xad\xe6\x96\x87", std::nullopt, int32_min,
         std::numeric_limits<double>::denorm_min(), -1, 1, -1, 1, "", {{"type", "\"Single\""}}},
        {"d", "c", RunType::multi, -3, std::numeric_limits<double>::max(), 64, 3840, 2160, 4096},
        {"d", "c", RunType::multi, 5, -0.0, 2, 3, 4, 5},
        {"d", "c", RunType::multi, 6, 1e21, 2, 3, 4, 5},
        {"d", "c", RunType::multi, 7, 9007199254740993.0, 2, 3, 4, 5, "1.2.0"},
        {"d", "c", RunType::multi, 8, 123456.789e-300, 2, 3, 4, 5},
    };
    testing::ScratchDirectory dir;
    HistoryStore writer(dir.file("history.json"));
    for (const HistoryEntry& run : runs) writer.add(run);
    ASSERT_FALSE(writer.save_failed());
    EXPECT_EQ(writer.entries(), runs);

    HistoryStore reader(dir.file("history.json"));
    reader.load();
    ASSERT_FALSE(reader.load_failed());
    ASSERT_EQ(reader.entries(), runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // == would take -0.0 for 0.0; the bits tell them apart.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(reader.entries()[i].time_seconds),
                  std::bit_cast<std::uint64_t>(runs[i].time_seconds))
            << "run " << i;
    }
}

// Text from the system probe is not guaranteed to be UTF-8. The run must be recorded all the same,
// and what the program shows must be what the file holds, or a later delete could not find it.
TEST(HistoryRoundTrip, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(HistoryEntry{.date = "2024\xff", .cpu = "Bad \xc3( CPU \xe2\x82", .type = RunType::single, .score = 5});
    ASSERT_FALSE(store.save_failed());
    EXPECT_EQ(store.entries()[0].cpu, "Bad \xef\xbf\xbd( CPU \xef\xbf\xbd");
    EXPECT_EQ(store.entries()[0].date, "2024\xef\xbf\xbd");

    HistoryStore reader(store.path());
    reader.load();
    EXPECT_FALSE(reader.load_failed());
    EXPECT_EQ(reader.entries(), store.entries());

    store.remove(0);
    reader.load();
    EXPECT_TRUE(reader.entries().empty());
}

// JSON cannot hold infinity or NaN; writing them would make the whole file unreadable.
TEST(HistoryRoundTrip, TimesJsonCannotHoldAreStoredAsZero) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(HistoryEntry{.score = 1, .time_seconds = std::numeric_limits<double>::infinity()});
    store.add(HistoryEntry{.score = 2, .time_seconds = std::nan("")});
    HistoryStore reader(store.path());
    reader.load();
    ASSERT_FALSE(reader.load_failed());
    ASSERT_EQ(reader.entries().size(), 2u);
    EXPECT_EQ(reader.entries()[0].time_seconds, 0.0);
    EXPECT_EQ(reader.entries()[1].time_seconds, 0.0);
    EXPECT_EQ(reader.entries(), store.entries());
}

}  // namespace
}  // namespace pyrelite
