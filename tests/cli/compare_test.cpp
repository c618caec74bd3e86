// Reading results files of all the kinds people have, checking what they claim, ranking them, and the
// comparison as people and scripts read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/machine_groups.h"
#include "bench/standard_image.h"
#include "cli/compare_command.h"
#include "cli/exit_status.h"
#include "platform/file_io.h"
#include "results/pseudonym.h"
#include "results/result_files.h"
#include "support/result_lines.h"
#include "support/scratch_directory.h"
#include "text/display_width.h"

namespace pyrelite {
namespace {

using nlohmann::json;
using testing::RunLine;

// The system's words for a file that is not there, which the reader passes on: "No such file or
// directory" on Linux, "Path not found" on Windows.
std::string missing_file_reason(const std::string& path) {
    std::string why_not;
    read_file_in_pieces(path, [](std::string_view) { return true; }, &why_not);
    return why_not;
}

// A verified standard multi-core run of version 1.2.0 as `run --json` printed it before it recorded
// the machine's name and what disturbed the run, taking 120000 / score seconds.
json run_line(int score, const std::string& cpu, const std::string& date = "2025-01-05T11:00:00") {
    return testing::run_line(RunLine{.score = score,
                                     .time_seconds = 120000.0 / score,
                                     .cpu = cpu,
                                     .computer_name = "",
                                     .date = date,
                                     .environment = {}});
}

// A run of a history written before runs recorded the program's version.
json history_run(const std::string& type, int score, const std::string& cpu) {
    return testing::history_run(type, score, cpu, "2025-01-03T10:00:00", "");
}

std::string lines(const std::vector<json>& objects) {
    return testing::json_lines_text(objects);
}

// `text` (ASCII, or UTF-8 holding the characters the tests use) as UTF-16 with its byte-order mark.
std::string utf16(const std::u16string& text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(ResultFiles, HistoryFileRunsAreVerifiedStandardRunsNamedByTheirLine) {
    json custom = history_run("multi", 5000, "Small");
    custom["resolution_w"] = 384;
    json versioned = history_run("single", 102, "B");
    versioned["version"] = "1.2.0";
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
    auto changed = [](std::vector<std::pair<std::string, json>> changes) {
        json j = run_line(200, "X");
        for (auto& [key, value] : changes) {
            if (key.starts_with("config.")) {
                j["config"][key.substr(7)] = value;
            } else {
                j[key] = value;
            }
        }
        return j;
    };
    auto without = [](const char* key) {
        json j = run_line(200, "X");
        j.erase(key);
        return j;
    };
    const struct {
        json line;
        const char* reason;
    } cases[] = {
        {run_line(200, "X"), ""},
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
    objects.push_back(json{{"event", "summary"}, {"runs", 3}});  // a summary of repeated runs: neither run nor error
    const ResultsReading r = read_results_text(lines(objects) + "\n   \n", "runs.jsonl");
    EXPECT_EQ(r.error, "");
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
    const json good = run_line(200, "X");  // 600 s
    json history_entry = history_run("multi", 9999, "H");
    history_entry["time_seconds"] = 600.0;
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
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(r.runs[i].failed_check, cases[i].failed_check) << cases[i].line;
}

TEST(ResultFiles, BadLinesGetOneErrorNamingFileAndLineAndTheRestIsRead) {
    json bad_score = run_line(200, "X");
    bad_score["score"] = "fast";
    json no_type = run_line(200, "X");
    no_type.erase("type");
    json quad = run_line(200, "X");
    quad["type"] = "quad";
    json history_bad_run = json{{"runs", {history_run("single", 101, "A"), history_run("multi", 190, "A"),
                                          history_run("multi", 200, "B")}}};
    history_bad_run["runs"][1]["score"] = "fast";
    std::string history_out_of_range = history_bad_run.dump(2);
    history_out_of_range.replace(history_out_of_range.find("\"fast\""), 6, "1e400");
    const std::string line_1 = lines({run_line(1, "a")}), line_2 = lines({run_line(2, "b")});
    // A number beyond the range of a double, in any member, of any run; the parser throws a kind of
    // exception of its own for it.
    auto out_of_range = [](const std::string& key) {
        std::string text = run_line(3, "c").dump();
        const std::size_t at = text.find("\"" + key + "\":") + key.size() + 3;
        return text.substr(0, at) + "1e400," + text.substr(at);
    };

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
        {lines({run_line(1, "a"), bad_score}), "f:2: 'score' is not a number", 1},
        {lines({no_type, run_line(1, "a")}), "f:1: not a run of 'pyrelite-cli run --json'", 1},
        {lines({run_line(1, "a"), quad}), "f:2: the unknown run type 'quad'", 1},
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
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "got: " << r.error << "\nfor: " << c.text;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_EQ(r.runs.size(), c.runs_read) << c.text;
    }
}

// The forms results take in people's hands read as the `--json` lines they came from.
TEST(ResultFiles, PrettyPrintedArraysByteOrderMarksAndUtf16AreRead) {
    const json a = run_line(200, "Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x94\xa5"), b = run_line(100, "B");
    std::u16string as_utf16;
    {
        // The two lines as UTF-16: every character of them is in the Basic Multilingual Plane but the
        // emoji, which takes a surrogate pair.
        const std::string utf8 = lines({a, b});
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            if (c >= 0x10000) {
                as_utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                as_utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                as_utf16 += static_cast<char16_t>(c);
            }
            i += length;
        }
    }
    const std::string pretty = a.dump(2);
    const int pretty_lines = static_cast<int>(std::count(pretty.begin(), pretty.end(), '\n')) + 1;
    const struct {
        const char* form;
        std::string text;
        int first_line, second_line;
    } cases[] = {
        {"lines", lines({a, b}), 1, 2},
        {"jq .", a.dump(2) + "\n" + b.dump(2) + "\n", 1, 1 + pretty_lines},
        {"python indent=0", a.dump(0) + "\n" + b.dump(0) + "\n", 1, 1 + pretty_lines},
        {"array", json{a, b}.dump(), 1, 1},
        {"jq -s .", json{a, b}.dump(2) + "\n", 2, 2 + pretty_lines},
        {"CRLF", a.dump() + "\r\n" + b.dump() + "\r\n", 1, 2},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + lines({a, b}), 1, 2},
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
        for (char byte : c.text) reader.take(std::string_view(&byte, 1));
        const ResultsReading piecewise = reader.finish();
        ASSERT_EQ(piecewise.runs.size(), 2u) << c.form;
        EXPECT_EQ(piecewise.runs[1].result.system.cpu_name, r.runs[1].result.system.cpu_name) << c.form;
        EXPECT_EQ(piecewise.runs[1].source, r.runs[1].source) << c.form;
    }

    // A file with nothing in it says so, and so does one without a run.
    EXPECT_EQ(read_results_text("", "f").error, "f: empty, no runs in it");
    EXPECT_EQ(read_results_text("\xEF\xBB\xBF\n  \n", "f").error, "f: empty, no runs in it");
    EXPECT_EQ(read_results_text(utf16(u"\n", false), "f").error, "f: empty, no runs in it");
    EXPECT_EQ(read_results_text("{\"runs\": []}", "f").error, "f: no runs in it");
    EXPECT_EQ(read_results_text(lines({json{{"event", "summary"}}}), "f").error, "f: no runs in it");
    EXPECT_EQ(read_results_text(utf16(u"{}", false).substr(2), "f").error,
              "f: UTF-16 without a byte-order mark: save the file as UTF-8");
}

// What is no results file is refused once a limit shows it, not after it has been read whole.
TEST(ResultFiles, FilesBeyondEveryLimitAreRefusedEarlyNamingTheLimit) {
    const std::string piece(64 * 1024, 'x');
    ResultsReader reader("big");
    std::size_t pieces = 0;
    while (reader.take(piece) && pieces < 4000) ++pieces;  // 250 MB, were it all taken
    EXPECT_LE(pieces, 17u) << "one endless line is refused after 1 MiB";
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

    std::string pretty_giant = lines({run_line(100, "a")}) + "{\n";
    for (int i = 0; i < 40000; ++i)
        pretty_giant += "  \"member" + std::to_string(i) + "\": \"" + std::string(20, 'y') + "\",\n";
    EXPECT_EQ(read_results_text(pretty_giant, "f").error.rfind("f:2: a value longer than 1 MiB", 0), 0u);
    EXPECT_EQ(read_results_text(std::string(100, '[') + std::string(100, ']'), "f")
                  .error.rfind("f:1: values nested more than 64 deep", 0),
              0u);
}

// Where a run happened and what disturbed it, as its line records it: the flags a comparison shows,
// and the runs that cannot be ranked at all. Lines from before these were recorded show none.
TEST(ResultFiles, EnvironmentFlagsComeFromTheLinesMembers) {
    auto with = [](std::vector<std::pair<std::string, json>> members) {
        json j = run_line(200, "X");
        for (auto& [key, value] : members) j[key] = value;
        return j;
    };
    const struct {
        json line;
        const char* flags;
        const char* not_ranked_because;
        const char* failed_check;
    } cases[] = {
        {run_line(200, "X"), "", "", ""},  // written before these members were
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
        {with({{"energy_joules", 1000.0}, {"average_watts", 30.0}}), "", "", "its energy does not match its power and time"},
    };
    std::vector<json> objects;
    for (const auto& c : cases) objects.push_back(c.line);
    const ResultsReading r = read_results_text(lines(objects), "f");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(environment_flags_text(environment_flags(r.runs[i])), cases[i].flags) << cases[i].line;
        EXPECT_EQ(r.runs[i].not_ranked_because, cases[i].not_ranked_because) << cases[i].line;
        EXPECT_EQ(r.runs[i].failed_check, cases[i].failed_check) << cases[i].line;
    }
    EXPECT_EQ(r.runs[3].result.environment.virtual_machine, "KVM");

    // A history file records none of it.
    const ResultsReading history = read_results_text(json{{"runs", {history_run("multi", 200, "H")}}}.dump(), "h");
    ASSERT_EQ(history.runs.size(), 1u);
    EXPECT_FALSE(environment_flags(history.runs[0]).any());

    // Members of the wrong kind make the line a bad one, as any other member does.
    const struct {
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
        const ResultsReading read = read_results_text(lines({with({{c.key, c.value}})}), "f");
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.runs.empty());
    }
    EXPECT_EQ(environment_flags_legend(environment_flags(r.runs[3])),
              "Flags: VM ran in a virtual machine; STEAL the hypervisor gave more than 2 % of the processor time to "
              "other guests");
}

TEST(ResultFiles, UnreadableFilesAreNamedAndAnyNameIsRead) {
    std::istringstream no_input;
    const std::string missing = missing_file_reason("/nonexistent/results.jsonl");
    EXPECT_NE(missing, "");
    EXPECT_EQ(read_results_file("/nonexistent/results.jsonl", no_input).error,
              "/nonexistent/results.jsonl: cannot be read (" + missing + ")");
    EXPECT_EQ(read_results_file("/", no_input).error, "/: is a folder, not a results file");
    std::istringstream piped(lines({run_line(150, "P")}));
    const ResultsReading from_stdin = read_results_file("-", piped);
    ASSERT_EQ(from_stdin.runs.size(), 1u);
    EXPECT_EQ(from_stdin.runs[0].source, "(standard input):1");

    const testing::ScratchDirectory scratch;
    const std::string path = scratch.file(
        "donn\xc3\xa9"
        "es \xe2\x9c\x93.jsonl");
    testing::write_text(path, lines({run_line(150, "P")}));
    const ResultsReading named = read_results_file(path, no_input);
    EXPECT_EQ(named.error, "");
    ASSERT_EQ(named.runs.size(), 1u);
    EXPECT_EQ(named.runs[0].source, path + ":1");
}

FoundRun found(RunType type, int score, const std::string& cpu, std::string not_ranked_because = "",
               std::string version = "1.2.0", const std::string& file = "a") {
    FoundRun r;
    r.result.type = type;
    r.result.score = score;
    r.result.time_seconds = 120000.0 / score;
    r.result.threads = type == RunType::single ? 1 : 4;
    r.result.system.cpu_name = cpu;
    r.result.date = "2025-01-0" + std::to_string(score % 9 + 1) + "T00:00:00";
    r.result.version = std::move(version);
    r.result.verified = not_ranked_because.empty();
    r.not_ranked_because = std::move(not_ranked_because);
    r.source = file + ":" + std::to_string(score);
    return r;
}

TEST(CompareRuns, RanksEachTypeBestFirstWithSharedRanksAndSetsTheRestApart) {
    FoundRun from_history = found(RunType::multi, 300, "A", "", "1.2.0", "history.json");
    FoundRun same_from_lines = from_history;
    same_from_lines.result.system.os_name = "Debian";
    same_from_lines.source = "runs.jsonl:12";
    FoundRun doubtful = found(RunType::multi, 9999, "F");
    doubtful.failed_check = "score does not match its time";
    const Comparison c =
        compare_runs({found(RunType::multi, 200, "B"), from_history, found(RunType::single, 90, "A"),
                      found(RunType::multi, 200, "C"), found(RunType::multi, 900, "D", "a custom configuration"),
                      same_from_lines, found(RunType::multi, 150, "E"), doubtful},
                     std::nullopt);
    ASSERT_EQ(c.versions.size(), 1u);
    const VersionRankings& v = c.versions[0];
    ASSERT_EQ(v.multi.size(), 4u);
    EXPECT_EQ(v.multi[0].run.result.system.cpu_name, "A");
    EXPECT_EQ(v.multi[0].run.result.system.os_name, "Debian") << "the duplicate's OS fills the gap";
    EXPECT_EQ(c.duplicates, 1u);
    EXPECT_EQ(c.repeated, 0u);
    EXPECT_EQ(v.multi[0].rank, 1);
    EXPECT_EQ(v.multi[1].rank, 2);
    EXPECT_EQ(v.multi[2].rank, 2);
    EXPECT_EQ(v.multi[3].rank, 4);
    EXPECT_DOUBLE_EQ(v.multi[3].relative, 0.5);
    ASSERT_EQ(v.single.size(), 1u);
    EXPECT_DOUBLE_EQ(v.single[0].relative, 1.0);
    ASSERT_EQ(c.not_ranked.size(), 1u) << "a custom run is never ranked, whatever its score";
    EXPECT_EQ(c.not_ranked[0].result.system.cpu_name, "D");
    ASSERT_EQ(c.failed_checks.size(), 1u);
    EXPECT_EQ(c.failed_checks[0].result.system.cpu_name, "F");

    const Comparison single_only =
        compare_runs({found(RunType::multi, 200, "B"), found(RunType::single, 90, "A")}, RunType::single);
    ASSERT_EQ(single_only.versions.size(), 1u);
    EXPECT_TRUE(single_only.versions[0].multi.empty());
    EXPECT_EQ(single_only.versions[0].single.size(), 1u);

    // The same line twice in one file (a file appended to twice) is one run, not one of two files.
    const Comparison repeated =
        compare_runs({found(RunType::multi, 200, "B"), found(RunType::multi, 200, "B")}, std::nullopt);
    EXPECT_EQ(repeated.repeated, 1u);
    EXPECT_EQ(repeated.duplicates, 0u);
    EXPECT_EQ(repeated.versions[0].multi.size(), 1u);
}

TEST(CompareRuns, EachVersionIsRankedAloneNewestFirstAndRunsWithoutOneAreSetApart) {
    const Comparison c =
        compare_runs({found(RunType::multi, 500, "Old", "", ""), found(RunType::multi, 200, "A", "", "1.9.0"),
                      found(RunType::multi, 100, "B", "", "1.10.0"), found(RunType::multi, 300, "C", "", "1.9.0"),
                      found(RunType::single, 50, "D", "", ""), found(RunType::multi, 400, "E", "", "1.2.0")},
                     std::nullopt);
    ASSERT_EQ(c.versions.size(), 3u);
    EXPECT_EQ(c.versions[0].version, "1.10.0");
    EXPECT_EQ(c.versions[1].version, "1.9.0");
    EXPECT_EQ(c.versions[2].version, "1.2.0");
    ASSERT_EQ(c.versions[1].multi.size(), 2u);
    EXPECT_EQ(c.versions[1].multi[0].run.result.system.cpu_name, "C");
    EXPECT_DOUBLE_EQ(c.versions[1].multi[1].relative, 200.0 / 300.0);
    EXPECT_DOUBLE_EQ(c.versions[0].multi[0].relative, 1.0) << "the best of its own version, whatever others scored";
    ASSERT_EQ(c.version_not_recorded.size(), 2u);
    EXPECT_EQ(c.version_not_recorded[0].result.system.cpu_name, "D");
    EXPECT_EQ(c.version_not_recorded[1].result.system.cpu_name, "Old");
}

TEST(CompareRuns, VersionsCompareByTheirNumbers) {
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.2.0", "1.2.0", 0}, {"1.10.0", "1.9.0", 1}, {"1.2.0", "1.2.1", -1},    {"2.0.0", "10.0.0", -1},
        {"1.2", "1.2.0", -1},  {"01.2.0", "1.2.0", 0}, {"1.2.0-rc1", "1.2.0", 1}, {"99999999999999999999.0", "9.0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

// A group's median is its machines' medians' median; its noise the larger of 5 % of that and three
// median absolute deviations; a machine below the median by more than the noise is slow for it.
TEST(MachineGroups, SpreadAndSlowMachinesOfAGroup) {
    const struct {
        const char* name;
        std::vector<double> medians;
        double median, mad, noise;
        std::vector<bool> slow;
    } cases[] = {
        {"a slow twin", {5000, 5010, 4990, 4100}, 4995, 10, 249.75, {false, false, false, true}},
        {"noise from the MAD, larger than 5 %", {100, 90, 110, 80, 120}, 100, 10, 30, {false, false, false, false, false}},
        {"just inside 5 %", {100, 100, 95.5}, 100, 0, 5, {false, false, false}},
        {"just outside 5 %", {100, 100, 94.9}, 100, 0, 5, {false, false, true}},
        {"a group of one", {5000}, 5000, 0, 250, {false}},
        // Two machines cannot tell which of them is the odd one: half their gap is their MAD.
        {"two machines", {100, 80}, 90, 10, 30, {false, false}},
    };
    for (const auto& c : cases) {
        const GroupSpread spread = group_spread(c.medians);
        EXPECT_DOUBLE_EQ(spread.median, c.median) << c.name;
        EXPECT_DOUBLE_EQ(spread.mad, c.mad) << c.name;
        EXPECT_DOUBLE_EQ(spread.noise, c.noise) << c.name;
        for (std::size_t i = 0; i < c.medians.size(); ++i) {
            EXPECT_EQ(slow_for_group(c.medians[i], spread), c.slow[i]) << c.name << ", machine " << i;
        }
    }
}

FoundRun on_machine(int score, const std::string& machine, const std::string& cpu = "Xeon",
                    const std::string& version = "1.2.0") {
    FoundRun r;
    r.result.type = RunType::multi;
    r.result.score = score;
    r.result.time_seconds = 120000.0 / score;
    r.result.threads = 8;
    r.result.system.cpu_name = cpu;
    r.result.date = "2025-01-05T" + std::to_string(10 + score % 10) + ":" + std::to_string(10 + score % 50) + ":00";
    r.result.version = version;
    r.result.verified = true;
    r.result.system.computer_name = machine;
    r.source = machine + ".jsonl:" + std::to_string(score);
    return r;
}

TEST(MachineGroups, MachinesGroupByVersionProcessorAndThreadsEachByItsMedian) {
    FoundRun fewer_threads = on_machine(300, "half");
    fewer_threads.result.threads = 4;
    FoundRun from_history = on_machine(503, "");
    from_history.source = "old/history.json:3";
    const Comparison c = compare_runs({on_machine(500, "a"), on_machine(510, "a"), on_machine(490, "a"),
                                       on_machine(505, "b"), on_machine(400, "slow"), on_machine(402, "slow"),
                                       on_machine(900, "epyc", "EPYC"), fewer_threads, from_history,
                                       on_machine(480, "a", "Xeon", "1.3.0")},
                                      std::nullopt);
    const std::vector<MachineGroup> groups = machine_groups(c);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].version, "1.3.0");
    EXPECT_EQ(groups[1].cpu, "EPYC");
    EXPECT_EQ(groups[2].threads, 4);
    const MachineGroup& xeon = groups[3];
    EXPECT_EQ(xeon.cpu, "Xeon");
    EXPECT_EQ(xeon.threads, 8);
    ASSERT_EQ(xeon.machines.size(), 4u);
    EXPECT_EQ(xeon.machines[0].machine, "slow") << "lowest median first";
    EXPECT_EQ(xeon.machines[0].runs, 2);
    EXPECT_DOUBLE_EQ(xeon.machines[0].median, 401);
    EXPECT_TRUE(xeon.machines[0].slow);
    EXPECT_NEAR(xeon.machines[0].against_group, 401.0 / 501.5 - 1.0, 1e-12);
    EXPECT_EQ(xeon.machines[1].machine, "a");
    EXPECT_DOUBLE_EQ(xeon.machines[1].median, 500);
    EXPECT_EQ(xeon.machines[2].machine, "old/history.json") << "a history names no machine: its file stands for it";
    EXPECT_DOUBLE_EQ(xeon.spread.median, 501.5);
    EXPECT_TRUE(machines_share_hardware(groups));
    EXPECT_FALSE(machines_share_hardware(machine_groups(compare_runs({on_machine(500, "a"), on_machine(900, "e", "EPYC")}, std::nullopt))));

    // Against a baseline: the median of its runs of the same version, type, processor and threads.
    const Comparison baseline = compare_runs({on_machine(520, "ref"), on_machine(480, "ref2"), on_machine(450, "ref3")}, std::nullopt);
    const std::vector<BaselineCheck> checks = check_against_baseline(groups, baseline, 10.0);
    ASSERT_EQ(checks.size(), 7u);
    for (const BaselineCheck& check : checks) {
        if (check.cpu != "Xeon" || check.threads != 8 || check.version != "1.2.0") {
            EXPECT_FALSE(check.baseline_median) << check.machine;
            EXPECT_FALSE(check.below) << check.machine;
            continue;
        }
        ASSERT_TRUE(check.baseline_median) << check.machine;
        EXPECT_DOUBLE_EQ(*check.baseline_median, 480);
        EXPECT_EQ(check.below, check.machine == "slow") << check.machine;  // 16.5 % below; "a" is 4.2 % above
    }
}

TEST(Pseudonyms, StableWithinOneSaltAndNothingElse) {
    const std::string p = pseudonym("salt", "node01");
    EXPECT_TRUE(is_pseudonym(p)) << p;
    EXPECT_EQ(p.size(), 17u);
    EXPECT_EQ(pseudonym("salt", "node01"), p);
    EXPECT_NE(pseudonym("salt", "node02"), p);
    EXPECT_NE(pseudonym("other salt", "node01"), p);
    EXPECT_NE(pseudonym("saltn", "ode01"), p) << "the salt and the name are kept apart";
    EXPECT_EQ(pseudonym("salt", ""), "") << "no name stays no name";
    EXPECT_EQ(pseudonym("other salt", p), p) << "a pseudonym is not hidden twice";
    EXPECT_FALSE(is_pseudonym("anon-node01"));

    const testing::ScratchDirectory scratch;
    const std::string path = scratch.file("data/pyrelite/pseudonym-salt");
    const PseudonymSalt made = salt_kept_in(path);
    ASSERT_EQ(made.error, "");
    EXPECT_EQ(made.salt.size(), 64u);
    EXPECT_EQ(made.origin, path);
    EXPECT_EQ(salt_kept_in(path).salt, made.salt) << "kept, not made again";
    EXPECT_NE(salt_kept_in(scratch.file("elsewhere")).salt, made.salt) << "random, not fixed";
    testing::write_text(scratch.file("given"), "  my fleet salt\n");
    EXPECT_EQ(salt_kept_in(scratch.file("given")).salt, "my fleet salt");
    std::filesystem::create_directory(scratch.file("folder"));
    EXPECT_NE(salt_kept_in(scratch.file("folder")).error, "") << "a folder holds no salt";
    EXPECT_EQ(pseudonym_salt("typed").salt, "typed");
    EXPECT_EQ(pseudonym_salt("typed").origin, "--salt");
}

class CompareCommand : public ::testing::Test {
protected:
    int run(CompareOptions options, const std::string& standard_input = "") {
        std::istringstream in(standard_input);
        out.str("");
        err.str("");
        return run_compare_command(options, in, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(CompareCommand, BadFileIsReportedAndTheRestStillCompared) {
    CompareOptions options;
    options.files = {"-", "/nonexistent/h.json"};
    EXPECT_EQ(run(options, lines({run_line(200,
                                           "Good \x1b]0;owned\x07 \xe2\x80\xae"
                                           "CPU"),
                                  run_line(100, "Slow")})),
              1);
    EXPECT_EQ(err.str(),
              "pyrelite-cli: /nonexistent/h.json: cannot be read (" + missing_file_reason("/nonexistent/h.json") + ")\n");
    const std::string table = out.str();
    EXPECT_NE(table.find("Multi-core ranking of version 1.2.0"), std::string::npos) << table;
    EXPECT_NE(table.find("Good ?]0;owned? ?CPU"), std::string::npos) << "control characters are never printed";
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    EXPECT_LT(table.find("Good"), table.find("Slow"));
    EXPECT_NE(table.find(" 50.0 %"), std::string::npos) << table;
}

TEST_F(CompareCommand, FilesThatGiveNothingSaySo) {
    CompareOptions options;
    options.files = {"-", "-"};
    EXPECT_EQ(run(options, lines({run_line(200, "A")})), 2);
    EXPECT_NE(err.str().find("'-' (standard input) is named more than once"), std::string::npos) << err.str();

    options.files = {"-"};
    EXPECT_EQ(run(options, ""), 1);
    EXPECT_EQ(err.str(), "pyrelite-cli: (standard input): empty, no runs in it\n");
    EXPECT_EQ(out.str(), "No runs to compare.\n");

    EXPECT_EQ(run(options, lines({run_line(200, "A"), run_line(200, "A"), run_line(100, "B")})), 0);
    EXPECT_NE(out.str().find("1 run(s) repeated within a file were counted once."), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("more than one file"), std::string::npos) << out.str();
}

TEST_F(CompareCommand, VersionsAreRankedApartAndRunsWithoutOneAreShownWithTheReason) {
    json old = run_line(600, "Old");
    old.erase("version");
    json newer = run_line(100, "New");
    newer["version"] = "1.10.0";
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, lines({run_line(200, "Mid"), old, newer})), 0) << err.str();
    const std::string table = out.str();
    const std::size_t newest = table.find("Multi-core ranking of version 1.10.0"),
                      middle = table.find("Multi-core ranking of version 1.2.0"),
                      unknown =
                          table.find("Version not recorded, not ranked (1): scores compare only within one version");
    ASSERT_NE(newest, std::string::npos) << table;
    ASSERT_NE(middle, std::string::npos) << table;
    ASSERT_NE(unknown, std::string::npos) << table;
    EXPECT_LT(newest, middle);
    EXPECT_LT(middle, unknown);
    EXPECT_GT(table.find("Old"), unknown);
}

TEST_F(CompareCommand, JsonAndCsvCarryEveryRunForScripts) {
    json unverified = run_line(500, "Odd");
    unverified["verified"] = false;
    unverified["sha256"] = std::string(64, '0');
    json old = run_line(300, "Old");
    old.erase("version");
    json doubtful = run_line(400, "Doubtful");
    doubtful["score"] = 9999;
    const std::string input = lines({run_line(200, "Fast, \"new\""), run_line(100, "Slow"), unverified, old, doubtful});

    CompareOptions options;
    options.files = {"-"};
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, input), 0) << err.str();
    const json document = json::parse(out.str());
    ASSERT_EQ(document["rankings"].size(), 1u);
    const json& ranking = document["rankings"][0];
    EXPECT_EQ(ranking["version"], "1.2.0");
    ASSERT_EQ(ranking["multi"].size(), 2u);
    EXPECT_EQ(ranking["multi"][0]["cpu"], "Fast, \"new\"");
    EXPECT_EQ(ranking["multi"][0]["version"], "1.2.0");
    EXPECT_EQ(ranking["multi"][1]["relative"], 0.5);
    EXPECT_EQ(ranking["single"].size(), 0u);
    ASSERT_EQ(document["not_ranked"].size(), 1u);
    EXPECT_EQ(document["not_ranked"][0]["reason"], "its image differs from the reference");
    EXPECT_EQ(document["not_ranked"][0]["verified"], false);
    ASSERT_EQ(document["version_not_recorded"].size(), 1u);
    EXPECT_EQ(document["version_not_recorded"][0]["version"], nullptr);
    ASSERT_EQ(document["failed_checks"].size(), 1u);
    EXPECT_EQ(document["failed_checks"][0]["reason"], "score does not match its time");

    options.format = CompareFormat::csv;
    options.type = RunType::multi;
    ASSERT_EQ(run(options, input), 0);
    std::istringstream csv(out.str());
    std::vector<std::string> rows;
    for (std::string row; std::getline(csv, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 6u) << out.str();
    EXPECT_EQ(rows[0],
              "type,rank,score,relative,time_seconds,cpu,threads,os,date,verified,not_ranked_because,source,"
              "version,failed_check,computer_name,flags,energy_joules,average_watts,machine_median,group_median,"
              "group_noise,slow_for_group,baseline_median,below_baseline");
    EXPECT_EQ(rows[1].rfind("multi,1,200,1.0000,600.000,\"Fast, \"\"new\"\"\",8,", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find(",(standard input):1,1.2.0,"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[3].rfind("multi,,300,,", 0), 0u) << rows[3];
    EXPECT_NE(rows[3].find(",true,version not recorded,(standard input):4,,"), std::string::npos) << rows[3];
    EXPECT_EQ(rows[4].rfind("multi,,500,,", 0), 0u) << rows[4];
    EXPECT_NE(rows[4].find(",false,its image differs from the reference,"), std::string::npos) << rows[4];
    EXPECT_NE(rows[5].find(",score does not match its time"), std::string::npos) << rows[5];
}

TEST_F(CompareCommand, CsvCellsFromOtherMachinesAreNeverFormulasOrControls) {
    const struct {
        const char* cpu;
        const char* cell;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'?Tab"},
        {"\rCR", "'?CR"},
        {"Bell\x07 Esc\x1b[31m", "Bell? Esc?[31m"},
        {"Line\nbreak", "Line?break"},
        {"Ryzen \xe2\x80\xae"
         "9",
         "Ryzen ?9"},
        {"Xeon, 2 sockets", "\"Xeon, 2 sockets\""},
        {"Core i7 - 8700", "Core i7 - 8700"},
    };
    CompareOptions options;
    options.files = {"-"};
    options.format = CompareFormat::csv;
    for (const auto& c : cases) {
        ASSERT_EQ(run(options, lines({run_line(200, c.cpu)})), 0) << c.cpu;
        std::istringstream csv(out.str());
        std::string header, row;
        std::getline(csv, header);
        std::getline(csv, row);
        const std::string prefix = "multi,1,200,1.0000,600.000,";
        ASSERT_EQ(row.rfind(prefix, 0), 0u) << row;
        EXPECT_EQ(row.substr(prefix.size(), std::string(c.cell).size() + 1), std::string(c.cell) + ",") << c.cpu;
        std::string rest;
        EXPECT_FALSE(std::getline(csv, rest)) << "one row only for " << c.cpu;
    }
}

TEST_F(CompareCommand, FlagsAreShownWithALegendAndEmulatedRunsAreSetApart) {
    json guest = run_line(300, "Guest CPU");
    guest["virtual_machine"] = "KVM";
    guest["steal_share"] = 0.18;
    guest["system"]["computer_name"] = "vm07";
    json old = run_line(200, "Old CPU");  // from before these were recorded
    json emulated = run_line(100, "Emulated CPU");
    emulated["emulated"] = true;
    emulated["score"] = nullptr;
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, lines({guest, old, emulated})), 0) << err.str();
    const std::string table = out.str();
    const std::size_t ranking = table.find("Multi-core ranking of version 1.2.0, verified runs of the standard "
                                           "benchmark (2)"),
                      set_apart = table.find("Not ranked: custom, partial, unverified or emulated runs (1)");
    ASSERT_NE(ranking, std::string::npos) << table;
    ASSERT_NE(set_apart, std::string::npos) << table;
    std::istringstream rows(table);
    std::string header, guest_row, old_row;
    for (std::string row; std::getline(rows, row);) {
        if (row.find("Machine") != std::string::npos && header.empty()) header = row;
        if (row.find("Guest CPU") != std::string::npos) guest_row = row;
        if (row.find("Old CPU") != std::string::npos) old_row = row;
    }
    const std::size_t flags_column = header.find("Flags");
    ASSERT_NE(flags_column, std::string::npos) << table;
    EXPECT_EQ(guest_row.substr(header.find("Machine"), 4), "vm07") << table;
    EXPECT_EQ(guest_row.substr(flags_column, 9), "VM STEAL ") << table;
    EXPECT_EQ(old_row.substr(flags_column, 9), std::string(9, ' ')) << "an older line shows no flags\n" << table;
    EXPECT_NE(table.find("  Flags: VM ran in a virtual machine; STEAL the hypervisor gave more than 2 %"), std::string::npos)
        << table;
    EXPECT_GT(table.find("Emulated CPU"), set_apart) << "an emulated run is never ranked";
    EXPECT_NE(table.find(emulated_reason, set_apart), std::string::npos) << table;
    EXPECT_NE(table.find("Flags: EMULATED an emulator ran the program", set_apart), std::string::npos) << table;
}

// Joules per image, least first, for the runs that measured it; the others are listed as not
// available, never ranked as if they had used none.
TEST_F(CompareCommand, ByEnergyRanksTheRunsThatMeasuredItLeastFirst) {
    auto measured = [](int score, const std::string& cpu, double watts) {
        json j = run_line(score, cpu);
        j["average_watts"] = watts;
        j["energy_joules"] = watts * j["time_seconds"].get<double>();
        return j;
    };
    // Fast and hungry: 400 points at 100 W takes 30000 J; slow and frugal: 200 points at 20 W, 12000 J.
    const std::string input = lines({measured(400, "Hungry", 100.0), run_line(300, "Unmeasured"),
                                     measured(200, "Frugal", 20.0)});
    CompareOptions options;
    options.files = {"-"};
    options.by = CompareBy::energy;
    ASSERT_EQ(run(options, input), 0) << err.str();
    const std::string table = out.str();
    const std::size_t ranking = table.find("Multi-core energy ranking of version 1.2.0, joules per image of verified "
                                           "runs of the standard benchmark, least first (2)"),
                      unavailable = table.find("Energy not available, not ranked by energy: these runs did not "
                                               "measure it (1)");
    ASSERT_NE(ranking, std::string::npos) << table;
    ASSERT_NE(unavailable, std::string::npos) << table;
    EXPECT_LT(table.find("Frugal"), table.find("Hungry"));
    EXPECT_LT(table.find("Hungry"), unavailable);
    EXPECT_GT(table.find("Unmeasured"), unavailable);
    EXPECT_NE(table.find(" 40.0 %"), std::string::npos) << "12000 J against 30000 J\n" << table;
    EXPECT_NE(table.find("12000"), std::string::npos) << table;

    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, input), 0);
    const json document = json::parse(out.str());
    EXPECT_EQ(document["by"], "energy");
    const json& multi = document["rankings"][0]["multi"];
    ASSERT_EQ(multi.size(), 2u);
    EXPECT_EQ(multi[0]["cpu"], "Frugal");
    EXPECT_EQ(multi[0]["rank"], 1);
    EXPECT_DOUBLE_EQ(multi[0]["energy_joules"].get<double>(), 12000.0);
    EXPECT_DOUBLE_EQ(multi[1]["relative"].get<double>(), 0.4);
    ASSERT_EQ(document["energy_not_available"].size(), 1u);
    EXPECT_EQ(document["energy_not_available"][0]["cpu"], "Unmeasured");
    EXPECT_EQ(document["energy_not_available"][0]["energy_joules"], nullptr);

    options.format = CompareFormat::csv;
    ASSERT_EQ(run(options, input), 0);
    EXPECT_NE(out.str().find("multi,,300,,400.000,Unmeasured,"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(",energy not available,"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(",12000.000,20.000,"), std::string::npos) << out.str();
}

// Three twins and a slow one: the slow one is named first, in the groups' table and in scripts' output.
TEST_F(CompareCommand, MachinesSlowForTheirGroupAreNamedFirst) {
    auto on = [](int score, const std::string& machine, const std::string& cpu = "Xeon Gold") {
        json j = run_line(score, cpu, "2025-01-05T11:00:0" + std::to_string(score % 10));
        j["system"]["computer_name"] = machine;
        return j;
    };
    const std::string fleet = lines({on(500, "node01"), on(504, "node02"), on(496, "node03"), on(400, "node04"),
                                     on(800, "big01", "EPYC")});
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, fleet), 0) << err.str();
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (1)\n", 0), 0u) << table;
    const std::size_t groups = table.find("Multi-core groups of version 1.2.0: machines with the same processor "
                                          "and thread count (1)");
    ASSERT_NE(groups, std::string::npos) << table;
    EXPECT_LT(table.find("node04"), table.find("Multi-core ranking")) << table;
    EXPECT_NE(table.find("slow for its group: 19.7 % below the group's median"), std::string::npos) << table;
    EXPECT_NE(table.find("slow for its group", groups), std::string::npos) << table;
    EXPECT_NE(table.find("  1 machine has a processor and thread count of its own: no group to compare with.", groups),
              std::string::npos)
        << table;
    EXPECT_EQ(table.find("big01", groups), std::string::npos) << "a group of one is no table row\n" << table;

    options.group = CompareGrouping::none;
    ASSERT_EQ(run(options, fleet), 0);
    EXPECT_EQ(out.str().find("groups of version"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Look at these machines"), std::string::npos) << out.str();

    // No processor shared by two machines: nothing to group unless asked.
    options.group = CompareGrouping::automatic;
    ASSERT_EQ(run(options, lines({on(500, "node01"), on(800, "big01", "EPYC")})), 0);
    EXPECT_EQ(out.str().find("groups of version"), std::string::npos) << out.str();
    options.group = CompareGrouping::cpu;
    ASSERT_EQ(run(options, lines({on(500, "node01"), on(800, "big01", "EPYC")})), 0);
    EXPECT_NE(out.str().find("Multi-core groups of version 1.2.0: machines with the same processor and thread "
                             "count (0)\n  2 machines have a processor and thread count of their own"),
              std::string::npos)
        << out.str();

    options.group = CompareGrouping::automatic;
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, fleet), 0);
    const json document = json::parse(out.str());
    ASSERT_EQ(document["look_at"].size(), 1u);
    EXPECT_EQ(document["look_at"][0]["computer_name"], "node04");
    ASSERT_EQ(document["groups"].size(), 2u);
    const json& xeon = document["groups"][1];
    EXPECT_EQ(xeon["cpu"], "Xeon Gold");
    EXPECT_EQ(xeon["median"], 498.0);
    EXPECT_EQ(xeon["machines"][0]["computer_name"], "node04");
    EXPECT_EQ(xeon["machines"][0]["slow_for_group"], true);
    EXPECT_EQ(document["rankings"][0]["multi"][0]["computer_name"], "big01");

    options.format = CompareFormat::csv;
    ASSERT_EQ(run(options, fleet), 0);
    std::istringstream csv(out.str());
    std::string header, row;
    std::getline(csv, header);
    EXPECT_NE(header.find(",computer_name,flags,energy_joules,average_watts,machine_median,group_median,group_noise,"
                          "slow_for_group,baseline_median,below_baseline"),
              std::string::npos)
        << header;
    std::string node04;
    while (std::getline(csv, row)) {
        if (row.find(",node04,") != std::string::npos) node04 = row;
    }
    EXPECT_NE(node04.find(",node04,,,,400.0,498.0,24.9,true,,"), std::string::npos) << out.str();
}

TEST_F(CompareCommand, BelowTheBaselineFailsWithItsOwnStatus) {
    auto on = [](int score, const std::string& machine, const std::string& cpu = "Xeon Gold") {
        json j = run_line(score, cpu, "2025-01-05T11:00:0" + std::to_string(score % 10));
        j["system"]["computer_name"] = machine;
        return j;
    };
    const testing::ScratchDirectory scratch;
    const std::string baseline = scratch.file("baseline.jsonl");
    testing::write_text(baseline, lines({on(500, "ref1"), on(510, "ref2"), on(490, "ref3")}));
    const std::string fleet = lines({on(505, "node01"), on(430, "node02"), on(800, "big01", "EPYC")});
    CompareOptions options;
    options.files = {"-"};
    options.baseline = baseline;
    options.fail_below_percent = 10.0;
    EXPECT_EQ(run(options, fleet), exit_status::below_baseline) << err.str();
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (1)", 0), 0u) << table;
    EXPECT_NE(table.find("below the baseline by 14.0 % (more than 10 %)"), std::string::npos) << table;
    const std::size_t against = table.find("Against the baseline " + baseline);
    ASSERT_NE(against, std::string::npos) << table;
    EXPECT_NE(table.find("BELOW", against), std::string::npos) << table;
    EXPECT_NE(table.find("no baseline for this processor", against), std::string::npos) << table;

    options.fail_below_percent = 15.0;
    EXPECT_EQ(run(options, fleet), exit_status::success) << table;
    options.fail_below_percent.reset();
    EXPECT_EQ(run(options, fleet), exit_status::success) << "without a limit, the comparison only informs";
    EXPECT_NE(out.str().find("Against the baseline"), std::string::npos);

    // A baseline of other processors checks nothing: never a pass.
    options.fail_below_percent = 10.0;
    EXPECT_EQ(run(options, lines({on(800, "big01", "EPYC")})), exit_status::failure);
    EXPECT_NE(err.str().find("no machine could be held against the baseline"), std::string::npos) << err.str();

    options.baseline.clear();
    EXPECT_EQ(run(options, fleet), exit_status::usage);
    options.baseline = "-";
    EXPECT_EQ(run(options, fleet), exit_status::usage) << "standard input read twice";
}

TEST_F(CompareCommand, AnonymizeReplacesNamesAndFilesWithStablePseudonyms) {
    json a = run_line(500, "Xeon");
    a["system"]["computer_name"] = "secret-host-01";
    json b = run_line(400, "Xeon", "2025-01-06T11:00:00");
    b["system"]["computer_name"] = "secret-host-01";
    CompareOptions options;
    options.files = {"-"};
    options.anonymize = true;
    options.salt = "fleet salt";
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, lines({a, b})), 0) << err.str();
    EXPECT_EQ(out.str().find("secret-host"), std::string::npos) << out.str();
    const json document = json::parse(out.str());
    const json& multi = document["rankings"][0]["multi"];
    EXPECT_EQ(multi[0]["computer_name"], pseudonym("fleet salt", "secret-host-01"));
    EXPECT_EQ(multi[1]["computer_name"], multi[0]["computer_name"]) << "one machine, one pseudonym";
    EXPECT_EQ(multi[0]["source"], "file 1:1");

    const testing::ScratchDirectory scratch;
    const std::string baseline = scratch.file("secret-host-01.jsonl");
    testing::write_text(baseline, lines({run_line(500, "Xeon")}));
    options.baseline = baseline;
    options.format = CompareFormat::table;
    ASSERT_EQ(run(options, lines({a, b})), 0) << err.str();
    EXPECT_EQ(out.str().find("secret-host"), std::string::npos) << "nor in the baseline's path\n" << out.str();
    EXPECT_NE(out.str().find("Against the baseline file 0:"), std::string::npos) << out.str();
}

TEST_F(CompareCommand, TableColumnsAlignByDisplayWidth) {
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, lines({run_line(300, "\xe4\xb8\xad\xe6\x96\x87 CPU"), run_line(200, "cafe\xcc\x81 CPU"),
                                  run_line(100, "Plain CPU")})),
              0);
    std::istringstream table(out.str());
    std::vector<std::size_t> threads_column;
    for (std::string row; std::getline(table, row);) {
        if (row.find("CPU") == std::string::npos && row.find("Threads") == std::string::npos) continue;
        // The column where the Threads column ends, as a terminal draws the row.
        const std::size_t at = row.find(row.find("Threads") != std::string::npos ? "Threads" : "  8  ");
        ASSERT_NE(at, std::string::npos) << row;
        threads_column.push_back(display_width(row.substr(0, at)) + (row.find("Threads") != std::string::npos ? 7 : 3));
    }
    ASSERT_EQ(threads_column.size(), 4u) << out.str();
    for (std::size_t column : threads_column) EXPECT_EQ(column, threads_column[0]) << out.str();
}

}  // namespace
}  // namespace pyrelite
