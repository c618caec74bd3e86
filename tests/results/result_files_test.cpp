// Reading results files of all the kinds people have and checking what they claim; the pseudonyms
// that replace machine names in what is published.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/standard_image.h"
#include "platform/file_io.h"
#include "results/pseudonym.h"
#include "results/result_files.h"
#include "support/result_lines.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using nlohmann::json;
using testing::early_run_line;
using testing::json_lines_text;
using testing::missing_file_reason;
using testing::RunLine;

// A run of a history written before runs recorded the program's version.
json history_run(const std::string& type, int score, const std::string& cpu) {
    return testing::history_run(type, score, cpu, "2025-01-03T10:00:00", "");
}

// `text` (ASCII, or UTF-8 holding the characters the tests use) as UTF-16 with its byte-order mark.
std::string utf16(const std::u16string& text, bool big_endian) {
    // Neither mark holds a zero byte, so building the string from a C literal keeps both of its
    // bytes.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // Each 16-bit unit is split on its own, so the two halves of a surrogate pair keep their
        // order and only the bytes within each half change places. A line break, 0x000A, becomes
        // 0A 00 in little-endian and 00 0A in big-endian.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The braces build a string of exactly two characters, so a zero byte is kept; every ASCII
        // character has one here.
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(ResultFiles, HistoryFileRunsAreVerifiedStandardRunsNamedByTheirLine) {
    json custom = history_run("multi", 5000, "Small");
    // One changed member of the configuration is enough to set the run apart: it loses its
    // ranking, and its `verified` becomes empty rather than false.
    custom["resolution_w"] = 384;
    json versioned = history_run("single", 102, "B");
    versioned["version"] = "1.2.0";
    // The indentation of 2 is part of the test, as the line numbers expected below count the lines
    // this layout gives.
    const std::string text = json{{"runs", {history_run("single", 101, "A"), custom, versioned}}}.dump(2);
    const ResultsReading r = read_results_text(text, "h.json");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), 3u);
    EXPECT_EQ(r.runs[0].result.type, RunType::single);
    EXPECT_EQ(r.runs[0].result.score, 101);
    EXPECT_EQ(r.runs[0].result.system.cpu_name, "A");
    EXPECT_EQ(r.runs[0].result.verified, true);
    EXPECT_EQ(r.runs[0].not_ranked_because, "");
    EXPECT_EQ(r.runs[0].failed_check, "");
    EXPECT_EQ(r.runs[0].result.system.os_name, "");
    EXPECT_EQ(r.runs[0].result.version, "") << "recorded before versions were";
    EXPECT_EQ(r.runs[0].source, "h.json:3");  // indented by 2: "{", "\"runs\": [", then the run
    EXPECT_EQ(r.runs[1].not_ranked_because, "a custom configuration");
    EXPECT_EQ(r.runs[1].result.verified, std::nullopt);
    EXPECT_EQ(r.runs[1].source, "h.json:14");  // each run takes 11 lines with its braces
    EXPECT_EQ(r.runs[2].result.version, "1.2.0");
}

TEST(ResultFiles, TheConfigurationNotTheFlagsDecidesWhatIsRanked) {
    // Builds a good line with some members replaced. A key such as "config.width" reaches into the
    // nested object; 7 is the length of "config.", so what is left is "width". Other keys are set
    // at the top level, and a null is stored as a null, not removed.
    auto changed = [](std::vector<std::pair<std::string, json>> changes) {
        json j = early_run_line(200, "X");
        for (auto& [key, value] : changes) {
            if (key.starts_with("config.")) {
                j["config"][key.substr(7)] = value;
            } else {
                j[key] = value;
            }
        }
        return j;
    };
    // A member left out is a different input from one set to null, so `verified` and `score` are
    // tried both ways; the reason must come out the same.
    auto without = [](const char* key) {
        json j = early_run_line(200, "X");
        j.erase(key);
        return j;
    };
    // The place in the table matters: row i is written as line i + 1 and compared with run i. A
    // row that gave no run would shift all those after it.
    const struct {
        json line;
        const char* reason;
    } cases[] = {
        {early_run_line(200, "X"), ""},
        // A flag claims what the configuration does not show, or the other way round.
        {changed({{"config.width", 64}, {"config.height", 36}, {"tiles_rendered", 4}}), "a custom configuration"},
        {changed({{"config.samples", 16}, {"custom", true}, {"verified", nullptr}}), "a custom configuration"},
        {changed({{"custom", true}}), ""},
        {changed({{"tiles_rendered", 1000}}), "a partial run"},
        {changed({{"partial", true}}), ""},
        {changed({{"verified", false}, {"sha256", std::string(64, '0')}}), "its image differs from the reference"},
        {changed({{"verified", nullptr}}), "its image was not verified"},
        {changed({{"score", nullptr}}), "not scored"},
        {without("verified"), "its image was not verified"},
        {without("score"), "not scored"},
    };
    std::vector<json> objects;
    for (const auto& c : cases) objects.push_back(c.line);
    // It goes in after all the runs, so it takes no line number that the loop below expects of a
    // run.
    objects.push_back(json{{"event", "summary"}, {"runs", 3}});  // a summary of repeated runs: neither run nor error
    // The added line of blanks must count neither as a run nor as a bad line.
    const ResultsReading r = read_results_text(json_lines_text(objects) + "\n   \n", "runs.jsonl");
    EXPECT_EQ(r.error, "");
    // An ASSERT and not an EXPECT, since the loop indexes `r.runs` by the length of the table and
    // would read past its end if runs were lacking.
    ASSERT_EQ(r.runs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.runs[i].not_ranked_because, cases[i].reason) << cases[i].line;
        EXPECT_EQ(r.runs[i].failed_check, "") << cases[i].line;
        EXPECT_EQ(r.runs[i].source, "runs.jsonl:" + std::to_string(i + 1));
    }
    EXPECT_EQ(r.runs[0].result.system.os_name, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(r.runs[0].result.threads, 8);
    EXPECT_EQ(r.runs[0].result.date, "2025-01-05T11:00:00");
    EXPECT_EQ(r.runs[0].result.version, "1.2.0");
}

// Lines that claim what their own figures contradict: each is read, and set apart with the reason.
TEST(ResultFiles, FiguresThatDoNotAddUpAreNamed) {
    // Takes the line by value, so `good` stays as it was for the next row. Only a null for
    // "config" removes the member; any other null, such as that of "sha256", is written into the
    // line as null.
    auto changed = [](json j, std::vector<std::pair<std::string, json>> changes) {
        for (auto& [key, value] : changes) {
            if (key.starts_with("config.")) {
                j["config"][key.substr(7)] = value;
            } else if (value.is_null() && key == "config") {
                j.erase(key);
            } else {
                j[key] = value;
            }
        }
        return j;
    };
    // The score follows from the time as 120000 / seconds, cut to a whole number: 120000 / 600 =
    // 200. Rows that change only one of the two therefore contradict themselves.
    const json good = early_run_line(200, "X");  // 600 s
    json history_entry = history_run("multi", 9999, "H");
    history_entry["time_seconds"] = 600.0;
    // Some rows change two members so that an earlier contradiction does not hide the one meant.
    // 120000 / 1e9 truncates to 0, so the score of 0 agrees with its time and only its being zero
    // is wrong; 120000 / -24000 is -5, so there the sign of the time is what is named. Both thread
    // counts are changed together for the same reason, while 16 against the configuration's 8 is
    // the mismatch itself.
    const struct {
        json line;
        const char* failed_check;
    } cases[] = {
        {changed(good, {{"score", 9999}}), "score does not match its time"},
        {changed(good, {{"score", 201}}), "score does not match its time"},
        // The score truncates: 120000 / 600.0000001 is 199.99999996..., so 199 and nothing else.
        {changed(good, {{"time_seconds", 600.0000001}, {"score", 199}}), ""},
        {changed(good, {{"time_seconds", 600.0000001}}), "score does not match its time"},
        {changed(good, {{"sha256", std::string(64, '0')}}), "its image digest is not the standard image's"},
        {changed(good, {{"sha256", nullptr}}), "its image digest is not the standard image's"},
        {changed(good, {{"threads", 2147483647}, {"config.threads", 2147483647}}),
         "an impossible thread count (2147483647)"},
        {changed(good, {{"threads", 0}, {"config.threads", 0}}), "an impossible thread count (0)"},
        {changed(good, {{"threads", 16}}), "threads do not match its configuration"},
        {changed(good, {{"type", "single"}}), "a single-core run on 8 threads"},
        {changed(good, {{"score", 0}, {"time_seconds", 1e9}}), "a score of zero or less"},
        {changed(good, {{"score", -5}, {"time_seconds", -24000.0}}), "its time is not a positive number"},
        {changed(good, {{"config", nullptr}}), "no configuration recorded"},
        {changed(good, {{"config.width", -1}}), "no configuration recorded"},
        {changed(good, {{"tiles_rendered", 99999}}), "more tiles rendered than its image has"},
        {changed(good, {{"tiles_rendered", "all"}}), "no count of tiles rendered"},
        {history_entry, "score does not match its time"},
    };
    std::string text;
    for (const auto& c : cases) text += c.line.dump() + "\n";
    const ResultsReading r = read_results_text(text, "f");
    // A contradiction is kept with its run in `failed_check` and is no reading error, so the file
    // as a whole reads without one and no run is lost.
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(r.runs[i].failed_check, cases[i].failed_check) << cases[i].line;
}

TEST(ResultFiles, BadLinesGetOneErrorNamingFileAndLineAndTheRestIsRead) {
    json bad_score = early_run_line(200, "X");
    bad_score["score"] = "fast";
    json no_type = early_run_line(200, "X");
    no_type.erase("type");
    json quad = early_run_line(200, "X");
    quad["type"] = "quad";
    // The run to be damaged is the middle one of three, so the two runs expected show that reading
    // goes on after it as well as before it.
    json history_bad_run = json{
        {"runs", {history_run("single", 101, "A"), history_run("multi", 190, "A"), history_run("multi", 200, "B")}}};
    history_bad_run["runs"][1]["score"] = "fast";
    // The number has to be put into the finished text, because a JSON value holds a double and
    // 1e400 lies beyond the largest one, about 1.8e308. The 6 is the length of "fast" with its two
    // quotes.
    std::string history_out_of_range = history_bad_run.dump(2);
    history_out_of_range.replace(history_out_of_range.find("\"fast\""), 6, "1e400");
    const std::string line_1 = json_lines_text({early_run_line(1, "a")}),
                      line_2 = json_lines_text({early_run_line(2, "b")});
    // A number beyond the range of a double, in any member, of any run; the parser throws a kind of
    // exception of its own for it.
    auto out_of_range = [](const std::string& key) {
        std::string text = early_run_line(3, "c").dump();
        // Finds the place just after the colon: the key's length plus two quotes and the colon, so
        // 8 characters on from the opening quote for "score". This relies on `dump()` writing no
        // blanks, and on the key being in the line; for an absent key `npos` would wrap round and
        // the number would land near the start.
        const std::size_t at = text.find("\"" + key + "\":") + key.size() + 3;
        // The number goes in front of the old value, so it is the first thing met after the colon.
        return text.substr(0, at) + "1e400," + text.substr(at);
    };

    // `error` is only the beginning of the message expected, which is why some rows stop in the
    // middle of "(and 1 more". One message stands for the whole file: it names the first bad line
    // and counts the rest. In the row cut short after "score":, the next line's object could pass
    // as the missing value; the two runs expected show that it is read as a run of its own.
    const struct {
        std::string text;
        std::string error;
        std::size_t runs_read;
    } cases[] = {
        {line_1 + "garbage\n" + line_2 + "{\"type\":\n", "f:2: not JSON (and 1 more bad line)", 2},
        {line_1 + out_of_range("time_seconds") + "\n" + line_2, "f:2: a number out of range", 2},
        {out_of_range("score") + "\n" + line_1, "f:1: a number out of range", 1},
        {line_1 + out_of_range("date") + "\n" + out_of_range("kept_awake") + "\n",
         "f:2: a number out of range (and 1 more", 1},
        {"{\"type\":\"multi\",\"time_seconds\":1e400}\n" + line_1, "f:1: a number out of range", 1},
        {history_out_of_range, "f:14: run 2 of the history: a number out of range", 2},
        {json_lines_text({early_run_line(1, "a"), bad_score}), "f:2: 'score' is not a number", 1},
        {json_lines_text({no_type, early_run_line(1, "a")}), "f:1: not a run of 'pyrelite-cli run --json'", 1},
        {json_lines_text({early_run_line(1, "a"), quad}), "f:2: the unknown run type 'quad'", 1},
        {json{{"runs", {history_run("single", 90, "A"), history_run("quad", 90, "B")}}}.dump(),
         "f:1: run 2 of the history is of the unknown type 'quad'", 1},
        {"[1, 2]\n", "f:1: not a run of 'pyrelite-cli run --json' (not a JSON object) (and 1 more", 0},
        {"5\n" + line_1, "f:1: not a run of 'pyrelite-cli run --json' (not a JSON object)", 1},
        {history_bad_run.dump(2), "f:14: run 2 of the history is not a valid run", 2},
        // A line cut short, as by a run killed while printing it, does not take the lines after it along.
        {"{\"type\": \"multi\", \"score\n" + line_1 + line_2, "f:1: not JSON", 2},
        {"{\"type\": \"multi\", \"score\":\n" + line_1 + line_2, "f:1: not JSON (a line cut short)", 2},
        // A damaged history file is named at the run where it breaks; the runs before it are read.
        {"{\n  \"runs\": [\n" + history_run("single", 90, "A").dump() + ",\n    {\"score\": 5,\n",
         "f:4: not valid JSON", 1},
        {"{\"runs\": 5}", "f:1: neither a history file nor the lines of 'pyrelite-cli run --json'", 0},
        {"{\"runs\": [" + history_run("single", 90, "A").dump() + "} ]}", "f:1: not valid JSON", 1},
    };
    for (const auto& c : cases) {
        const ResultsReading r = read_results_text(c.text, "f");
        // `rfind` with position 0 tries only the start of the text, so this asks whether the
        // message begins with the expected words.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "got: " << r.error << "\nfor: " << c.text;
        // The message must stay on one line even where the bad text spans several.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_EQ(r.runs.size(), c.runs_read) << c.text;
    }
}

// The forms results take in people's hands read as the `--json` lines they came from.
TEST(ResultFiles, PrettyPrintedArraysByteOrderMarksAndUtf16AreRead) {
    // The name holds characters of two, three and four bytes in UTF-8, and the rest of the line is
    // ASCII, so every length the decoder below handles occurs.
    const json a = early_run_line(200, "Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x94\xa5"), b = early_run_line(100, "B");
    std::u16string as_utf16;
    {
        // The two lines as UTF-16: every character of them is in the Basic Multilingual Plane but the
        // emoji, which takes a surrogate pair.
        const std::string utf8 = json_lines_text({a, b});
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            // The lead byte tells the length of the character. There is no check for damaged
            // UTF-8, as the text is made right here.
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // The mask drops the length bits of the lead byte: 0x7F >> 3 is 0x0F, so the lead E2
            // of a three-byte character leaves 2.
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            // Each following byte adds six bits: for E2 9C 93 the value goes from 2 to 0x9C and
            // then to 0x2713.
            for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            if (c >= 0x10000) {
                // The emoji is U+1F525. Less 0x10000 that is 0xF525, whose upper bits, 0x3D, give
                // the first half D83D and whose lower ten, 0x125, the second half DD25.
                as_utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                as_utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                as_utf16 += static_cast<char16_t>(c);
            }
            i += length;
        }
    }
    const std::string pretty = a.dump(2);
    // `dump` ends without a line break, so the lines are one more than the breaks. An indentation
    // of 0 still breaks the lines, so the count holds for that form too.
    const int pretty_lines = static_cast<int>(std::count(pretty.begin(), pretty.end(), '\n')) + 1;
    const struct {
        const char* form;
        std::string text;
        int first_line, second_line;
    } cases[] = {
        {"lines", json_lines_text({a, b}), 1, 2},
        {"jq .", a.dump(2) + "\n" + b.dump(2) + "\n", 1, 1 + pretty_lines},
        {"python indent=0", a.dump(0) + "\n" + b.dump(0) + "\n", 1, 1 + pretty_lines},
        {"array", json{a, b}.dump(), 1, 1},
        {"jq -s .", json{a, b}.dump(2) + "\n", 2, 2 + pretty_lines},
        {"CRLF", a.dump() + "\r\n" + b.dump() + "\r\n", 1, 2},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + json_lines_text({a, b}), 1, 2},
        {"UTF-16LE", utf16(as_utf16, false), 1, 2},
        {"UTF-16BE", utf16(as_utf16, true), 1, 2},
    };
    for (const auto& c : cases) {
        const ResultsReading r = read_results_text(c.text, "f");
        EXPECT_EQ(r.error, "") << c.form;
        ASSERT_EQ(r.runs.size(), 2u) << c.form;
        EXPECT_EQ(r.runs[0].result.system.cpu_name, a["system"]["cpu_name"]) << c.form;
        EXPECT_EQ(r.runs[0].result.score, 200) << c.form;
        EXPECT_EQ(r.runs[0].not_ranked_because, "") << c.form;
        EXPECT_EQ(r.runs[0].source, "f:" + std::to_string(c.first_line)) << c.form;
        EXPECT_EQ(r.runs[1].source, "f:" + std::to_string(c.second_line)) << c.form;

        // However the bytes arrive: one at a time reads the same as all at once.
        ResultsReader reader("f");
        // Single bytes split everything that can be split: the byte-order mark, the two bytes of a
        // UTF-16 unit, a surrogate pair, CR from LF. The reader has to carry what is unfinished
        // from one call to the next. The view points at the loop's own copy and holds only during
        // the call.
        for (char byte : c.text) reader.take(std::string_view(&byte, 1));
        const ResultsReading piecewise = reader.finish();
        ASSERT_EQ(piecewise.runs.size(), 2u) << c.form;
        EXPECT_EQ(piecewise.runs[1].result.system.cpu_name, r.runs[1].result.system.cpu_name) << c.form;
        EXPECT_EQ(piecewise.runs[1].source, r.runs[1].source) << c.form;
    }

    // A file with nothing in it says so, and so does one without a run.
    EXPECT_EQ(read_results_text("", "f").error, "f: empty, no runs in it");
    // A byte-order mark and blanks count as nothing, so this is "empty", while a well-formed file
    // whose list has no runs gets the other message.
    EXPECT_EQ(read_results_text("\xEF\xBB\xBF\n  \n", "f").error, "f: empty, no runs in it");
    EXPECT_EQ(read_results_text(utf16(u"\n", false), "f").error, "f: empty, no runs in it");
    EXPECT_EQ(read_results_text("{\"runs\": []}", "f").error, "f: no runs in it");
    EXPECT_EQ(read_results_text(json_lines_text({json{{"event", "summary"}}}), "f").error, "f: no runs in it");
    // `substr(2)` cuts off the two bytes of the mark, which leaves each ASCII character followed
    // by a zero byte.
    EXPECT_EQ(read_results_text(utf16(u"{}", false).substr(2), "f").error,
              "f: UTF-16 without a byte-order mark: save the file as UTF-8");
}

// What is no results file is refused once a limit shows it, not after it has been read whole.
TEST(ResultFiles, FilesBeyondEveryLimitAreRefusedEarlyNamingTheLimit) {
    // 64 KiB without a line break, so 16 pieces make up 1 MiB exactly.
    const std::string piece(64 * 1024, 'x');
    ResultsReader reader("big");
    std::size_t pieces = 0;
    while (reader.take(piece) && pieces < 4000) ++pieces;  // 250 MB, were it all taken
    // `pieces` counts only the calls that returned true, and 17 leaves room for one piece beyond
    // the limit. The bound of 4000 in the loop ends the test if the reader never refuses.
    EXPECT_LE(pieces, 17u) << "one endless line is refused after 1 MiB";
    // `finish` may still be called after a refusal, and is where the reason comes from.
    const ResultsReading refused = reader.finish();
    EXPECT_EQ(refused.error,
              "big:1: a line longer than 1 MiB, far more than any result takes; not a results file, "
              "not read further");
    EXPECT_TRUE(refused.runs.empty());

    const testing::ScratchDirectory scratch;
    const std::string one_line = scratch.file("one-line.jsonl");
    testing::write_text(one_line, std::string(3 * 1024 * 1024, 'x'));
    std::istringstream no_input;
    EXPECT_EQ(read_results_file(one_line, no_input).error.rfind(one_line + ":1: a line longer than 1 MiB", 0), 0u);

    std::string pretty_giant = json_lines_text({early_run_line(100, "a")}) + "{\n";
    for (int i = 0; i < 40000; ++i)
        pretty_giant += "  \"member" + std::to_string(i) + "\": \"" + std::string(20, 'y') + "\",\n";
    EXPECT_EQ(read_results_text(pretty_giant, "f").error.rfind("f:2: a value longer than 1 MiB", 0), 0u);
    // The brackets are balanced and the text is only 200 bytes, so the depth is the one limit it
    // can break.
    EXPECT_EQ(read_results_text(std::string(100, '[') + std::string(100, ']'), "f")
                  .error.rfind("f:1: values nested more than 64 deep", 0),
              0u);
}

// Where a run happened and what disturbed it, as its line records it: the flags a comparison shows,
// and the runs that cannot be ranked at all. Lines from before these were recorded show none.
TEST(ResultFiles, EnvironmentFlagsComeFromTheLinesMembers) {
    // Sets top-level members whole: giving "config" replaces the entire object, which is how the
    // row with only "samples" comes to have no usable configuration.
    auto with = [](std::vector<std::pair<std::string, json>> members) {
        json j = early_run_line(200, "X");
        for (auto& [key, value] : members) j[key] = value;
        return j;
    };
    // The flags and the two reasons are separate, and a row may have one without the others: a
    // stolen share of 1.5 is flagged and fails its check, one of -0.1 only fails. A share of 0.02
    // is not yet flagged, as the limit must be exceeded. The energy must be power times time: 30 W
    // for 600 s is 18000 J, so 1000 J fails.
    const struct {
        json line;
        const char* flags;
        const char* not_ranked_because;
        const char* failed_check;
    } cases[] = {
        {early_run_line(200, "X"), "", "", ""},  // written before these members were
        {with({{"virtual_machine", nullptr}, {"emulated", false}, {"steal_share", 0.0}, {"throttle_events", 0}}), "",
         "", ""},
        {with({{"virtual_machine", "KVM"}, {"steal_share", 0.02}}), "VM", "", ""},
        {with({{"virtual_machine", "KVM"}, {"steal_share", 0.181}}), "VM STEAL", "", ""},
        {with({{"throttle_events", 3}, {"average_mhz", 2100.5}}), "THROTTLED", "", ""},
        // An emulated run has no score; one edited to have one is still never ranked.
        {with({{"emulated", true}, {"score", nullptr}}), "EMULATED", emulated_reason, ""},
        {with({{"emulated", true}}), "EMULATED", emulated_reason, ""},
        {with({{"emulated", true}, {"config", {{"samples", 2}}}}), "EMULATED", "", "no configuration recorded"},
        {with({{"energy_joules", 600.0 * 30.0}, {"average_watts", 30.0}}), "", "", ""},
        {with({{"steal_share", 1.5}}), "STEAL", "", "its stolen time is not a share of 0 to 1"},
        {with({{"steal_share", -0.1}}), "", "", "its stolen time is not a share of 0 to 1"},
        {with({{"throttle_events", -1}}), "", "", "its throttle events are not a count"},
        {with({{"energy_joules", 0}}), "", "", "its energy is not a positive number"},
        {with({{"energy_joules", -5.0}}), "", "", "its energy is not a positive number"},
        {with({{"average_watts", 0.0}}), "", "", "its power is not a positive number"},
        // An energy edited down for a better energy ranking no longer matches the power and time.
        {with({{"energy_joules", 1000.0}, {"average_watts", 30.0}}), "", "",
         "its energy does not match its power and time"},
    };
    std::vector<json> objects;
    for (const auto& c : cases) objects.push_back(c.line);
    const ResultsReading r = read_results_text(json_lines_text(objects), "f");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(environment_flags_text(environment_flags(r.runs[i])), cases[i].flags) << cases[i].line;
        EXPECT_EQ(r.runs[i].not_ranked_because, cases[i].not_ranked_because) << cases[i].line;
        EXPECT_EQ(r.runs[i].failed_check, cases[i].failed_check) << cases[i].line;
    }
    // Index 3 is the row with "KVM" and a share of 0.181; the legend checked at the end uses it
    // too, so a row put in before it breaks both.
    EXPECT_EQ(r.runs[3].result.environment.virtual_machine, "KVM");

    // A history file records none of it.
    const ResultsReading history = read_results_text(json{{"runs", {history_run("multi", 200, "H")}}}.dump(), "h");
    ASSERT_EQ(history.runs.size(), 1u);
    EXPECT_FALSE(environment_flags(history.runs[0]).any());

    // Members of the wrong kind make the line a bad one, as any other member does.
    const struct {
        // Null is not treated alike for all members: a null `virtual_machine` was accepted above,
        // while a null `energy_joules` makes the line a bad one.
        const char* key;
        json value;
        const char* error;
    } bad[] = {
        {"emulated", "yes", "f:1: 'emulated' is not true or false"},
        {"virtual_machine", 1, "f:1: 'virtual_machine' is not a text"},
        {"steal_share", "18 %", "f:1: 'steal_share' is not a number"},
        {"energy_joules", nullptr, "f:1: 'energy_joules' is not a number"},
    };
    for (const auto& c : bad) {
        const ResultsReading read = read_results_text(json_lines_text({with({{c.key, c.value}})}), "f");
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.runs.empty());
    }
    // The legend explains only the flags it is given, so THROTTLED and EMULATED do not appear.
    EXPECT_EQ(environment_flags_legend(environment_flags(r.runs[3])),
              "Flags: VM ran in a virtual machine; STEAL the hypervisor gave more than 2 % of the processor time to "
              "other guests");
}

TEST(ResultFiles, UnreadableFilesAreNamedAndAnyNameIsRead) {
    std::istringstream no_input;
    // The system's own words for a missing file are fetched rather than written out, as they
    // differ between systems.
    const std::string missing = missing_file_reason("/nonexistent/results.jsonl");
    EXPECT_NE(missing, "");
    EXPECT_EQ(read_results_file("/nonexistent/results.jsonl", no_input).error,
              "/nonexistent/results.jsonl: cannot be read (" + missing + ")");
    EXPECT_EQ(read_results_file("/", no_input).error, "/: is a folder, not a results file");
    // The name "-" reads the stream passed in, so the test can stand in for standard input without
    // touching the real one.
    std::istringstream piped(json_lines_text({early_run_line(150, "P")}));
    const ResultsReading from_stdin = read_results_file("-", piped);
    ASSERT_EQ(from_stdin.runs.size(), 1u);
    EXPECT_EQ(from_stdin.runs[0].source, "(standard input):1");

    const testing::ScratchDirectory scratch;
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the "e" of "es" would become part of the \xa9.
    const std::string path = scratch.file(
        "donn\xc3\xa9"
        "es \xe2\x9c\x93.jsonl");
    testing::write_text(path, json_lines_text({early_run_line(150, "P")}));
    const ResultsReading named = read_results_file(path, no_input);
    EXPECT_EQ(named.error, "");
    ASSERT_EQ(named.runs.size(), 1u);
    EXPECT_EQ(named.runs[0].source, path + ":1");
}

TEST(Pseudonyms, StableWithinOneSaltAndNothingElse) {
    const std::string p = pseudonym("salt", "node01");
    EXPECT_TRUE(is_pseudonym(p)) << p;
    EXPECT_EQ(p.size(), 17u);
    EXPECT_EQ(pseudonym("salt", "node01"), p);
    EXPECT_NE(pseudonym("salt", "node02"), p);
    EXPECT_NE(pseudonym("other salt", "node01"), p);
    // Both pairs run together to "saltnode01", so a digest of the plain joined text would give the
    // same pseudonym twice.
    EXPECT_NE(pseudonym("saltn", "ode01"), p) << "the salt and the name are kept apart";
    EXPECT_EQ(pseudonym("salt", ""), "") << "no name stays no name";
    // Names already replaced pass through unchanged even under another salt, so results published
    // once can be processed again.
    EXPECT_EQ(pseudonym("other salt", p), p) << "a pseudonym is not hidden twice";
    // Since pseudonyms pass through as they are, a real machine name that merely begins like one
    // must not be taken for one, or it would be published.
    EXPECT_FALSE(is_pseudonym("anon-node01"));

    const testing::ScratchDirectory scratch;
    // The test creates neither the file nor the folders above it; the first call has to produce
    // the salt from nothing.
    const std::string path = scratch.file("data/pyrelite/pseudonym-salt");
    const PseudonymSalt made = salt_kept_in(path);
    ASSERT_EQ(made.error, "");
    EXPECT_EQ(made.salt.size(), 64u);
    EXPECT_EQ(made.origin, path);
    EXPECT_FALSE(readable_by_others(path)) << "a secret, for this user alone";
    EXPECT_EQ(made.warning, "");
    EXPECT_EQ(salt_kept_in(path).salt, made.salt) << "kept, not made again";
    // A salt that other users can read is still used, with a warning (where the system can tell).
    std::filesystem::permissions(path, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const PseudonymSalt exposed = salt_kept_in(path);
    EXPECT_EQ(exposed.salt, made.salt);
    // Compares two yes-or-no answers: the warning must be there exactly when the file is readable
    // by others. Where the system cannot tell, both are false and the check still holds.
    EXPECT_EQ(exposed.warning.find("can be read by other users") != std::string::npos, readable_by_others(path))
        << exposed.warning;
    EXPECT_NE(salt_kept_in(scratch.file("elsewhere")).salt, made.salt) << "random, not fixed";
    // Blanks and the line break around a salt written by hand are dropped, but those inside it
    // belong to it.
    testing::write_text(scratch.file("given"), "  my fleet salt\n");
    EXPECT_EQ(salt_kept_in(scratch.file("given")).salt, "my fleet salt");
    std::filesystem::create_directory(scratch.file("folder"));
    EXPECT_NE(salt_kept_in(scratch.file("folder")).error, "") << "a folder holds no salt";
    // A salt given directly is used as it stands, and its origin names the option instead of a
    // path.
    EXPECT_EQ(pseudonym_salt("typed").salt, "typed");
    EXPECT_EQ(pseudonym_salt("typed").origin, "--salt");
}

}  // namespace
}  // namespace pyrelite
