// Reading results files of both kinds, ranking them, and the comparison as people and scripts read it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/compare_command.h"
#include "cli/result_files.h"

namespace pyrelite {
namespace {

using nlohmann::json;

// A run as `run --json` prints it: a verified standard multi-core run unless changed.
json run_line(int score, const std::string& cpu, const std::string& date = "2025-01-05T11:00:00") {
    return json{{"type", "multi"},  {"threads", 8},      {"time_seconds", 120000.0 / score},
                {"score", score},   {"date", date},      {"verified", true},
                {"custom", false},  {"partial", false},  {"sha256", std::string(64, 'a')},
                {"system", {{"cpu_name", cpu}, {"os_name", "Debian GNU/Linux 12 (bookworm)"}}}};
}

json history_run(const std::string& type, int score, const std::string& cpu) {
    return json{{"cpu", cpu},          {"date", "2025-01-03T10:00:00"}, {"resolution_h", 1080},
                {"resolution_w", 1920}, {"samples", 128},                {"score", score},
                {"threads", type == "single" ? 1 : 2}, {"time_seconds", 120000.0 / score}, {"type", type}};
}

std::string lines(const std::vector<json>& objects) {
    std::string text;
    for (const json& j : objects) text += j.dump() + "\n";
    return text;
}

TEST(ResultFiles, HistoryFileRunsAreVerifiedStandardRunsNamedByTheirLine) {
    json custom = history_run("multi", 5000, "Small");
    custom["resolution_w"] = 384;
    const std::string text = json{{"runs", {history_run("single", 101, "A"), custom}}}.dump(2);
    const ResultsReading r = read_results_text(text, "h.json");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_EQ(r.runs[0].type, "single");
    EXPECT_EQ(r.runs[0].score, 101);
    EXPECT_EQ(r.runs[0].cpu, "A");
    EXPECT_EQ(r.runs[0].verified, true);
    EXPECT_EQ(r.runs[0].not_ranked_because, "");
    EXPECT_EQ(r.runs[0].os, "");
    EXPECT_EQ(r.runs[0].source, "h.json:3");  // indented by 2: "{", "\"runs\": [", then the run
    EXPECT_EQ(r.runs[1].not_ranked_because, "a custom configuration");
    EXPECT_EQ(r.runs[1].verified, std::nullopt);
    EXPECT_EQ(r.runs[1].source, "h.json:14");  // each run takes 11 lines with its braces
}

TEST(ResultFiles, JsonLinesSayWhyARunIsNotRanked) {
    auto changed = [](const char* key, json value) {
        json j = run_line(200, "X");
        j[key] = std::move(value);
        return j;
    };
    const std::vector<json> objects = {
        run_line(200, "X"),
        changed("custom", true),
        changed("partial", true),
        changed("verified", false),
        changed("verified", nullptr),
        changed("score", nullptr),
        json{{"event", "summary"}, {"runs", 3}},  // a summary line of repeated runs: not a run, not an error
    };
    const ResultsReading r = read_results_text(lines(objects) + "\n   \n", "runs.jsonl");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.runs.size(), 6u);
    const char* reasons[] = {"", "a custom configuration", "a partial run", "its image differs from the reference",
                             "its image was not verified", "not scored"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.runs[i].not_ranked_because, reasons[i]) << i;
        EXPECT_EQ(r.runs[i].source, "runs.jsonl:" + std::to_string(i + 1));
    }
    EXPECT_EQ(r.runs[0].os, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(r.runs[0].threads, 8);
    EXPECT_EQ(r.runs[0].date, "2025-01-05T11:00:00");

    // One run alone, pretty-printed by another tool, is read too.
    const ResultsReading one = read_results_text(run_line(300, "Y").dump(2), "one.json");
    EXPECT_EQ(one.error, "");
    ASSERT_EQ(one.runs.size(), 1u);
    EXPECT_EQ(one.runs[0].score, 300);
}

TEST(ResultFiles, BadFilesGetOneErrorNamingFileAndLineAndTheRestIsRead) {
    json bad_score = run_line(200, "X");
    bad_score["score"] = "fast";
    json no_type = run_line(200, "X");
    no_type.erase("type");
    json quad = run_line(200, "X");
    quad["type"] = "quad";
    json history_bad_run = json{{"runs", {history_run("single", 101, "A"), history_run("multi", 190, "A"),
                                          history_run("multi", 200, "B")}}};
    history_bad_run["runs"][1]["score"] = "fast";

    struct Case {
        std::string text;
        std::string error;
        std::size_t runs_read;
    };
    const Case cases[] = {
        {lines({run_line(1, "a")}) + "garbage\n" + lines({run_line(2, "b")}) + "{\"type\":\n", "f:2: not JSON (and 1 more bad line)", 2},
        {lines({run_line(1, "a"), bad_score}), "f:2: 'score' is not a number", 1},
        {lines({no_type, run_line(1, "a")}), "f:1: not a run of 'pyrelite-cli run --json'", 1},
        {lines({run_line(1, "a"), quad}), "f:2: the unknown run type 'quad'", 1},
        {"[1, 2]\n", "f:1: not a run of 'pyrelite-cli run --json' (not a JSON object)", 0},
        {history_bad_run.dump(2), "f:14: run 2 of the history is not a valid run", 2},
        // A damaged history file is named at the line where it breaks, not read as lines.
        {"{\n  \"runs\": [\n    {\"score\": 5,\n", "f:4: not valid JSON", 0},
        {"{\"runs\": 5}", "f:1: neither a history file nor the lines of 'pyrelite-cli run --json'", 0},
    };
    for (const Case& c : cases) {
        const ResultsReading r = read_results_text(c.text, "f");
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "got: " << r.error << "\nfor: " << c.text;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
        EXPECT_EQ(r.runs.size(), c.runs_read) << c.text;
    }
}

TEST(ResultFiles, UnreadableFilesAreNamed) {
    std::istringstream no_input;
    EXPECT_EQ(read_results_file("/nonexistent/results.jsonl", no_input).error,
              "/nonexistent/results.jsonl: cannot be read (No such file or directory)");
    EXPECT_EQ(read_results_file("/", no_input).error, "/: is a folder, not a results file");
    std::istringstream piped(lines({run_line(150, "P")}));
    const ResultsReading from_stdin = read_results_file("-", piped);
    ASSERT_EQ(from_stdin.runs.size(), 1u);
    EXPECT_EQ(from_stdin.runs[0].source, "(standard input):1");
}

FoundRun found(const std::string& type, int score, const std::string& cpu, std::string not_ranked_because = "") {
    FoundRun r;
    r.type = type;
    r.score = score;
    r.time_seconds = 120000.0 / score;
    r.threads = type == "single" ? 1 : 4;
    r.cpu = cpu;
    r.date = "2025-01-0" + std::to_string(score % 9 + 1) + "T00:00:00";
    r.verified = not_ranked_because.empty();
    r.not_ranked_because = std::move(not_ranked_because);
    return r;
}

TEST(CompareRuns, RanksEachTypeBestFirstWithSharedRanksAndSetsTheRestApart) {
    FoundRun from_history = found("multi", 300, "A");
    FoundRun same_from_lines = from_history;
    same_from_lines.os = "Debian";
    const Comparison c = compare_runs({found("multi", 200, "B"), from_history, found("single", 90, "A"),
                                       found("multi", 200, "C"), found("multi", 900, "D", "a custom configuration"),
                                       same_from_lines, found("multi", 150, "E")},
                                      "");
    ASSERT_EQ(c.multi.size(), 4u);
    EXPECT_EQ(c.multi[0].run.cpu, "A");
    EXPECT_EQ(c.multi[0].run.os, "Debian") << "the duplicate's OS fills the gap";
    EXPECT_EQ(c.duplicates, 1u);
    EXPECT_EQ(c.multi[0].rank, 1);
    EXPECT_EQ(c.multi[1].rank, 2);
    EXPECT_EQ(c.multi[2].rank, 2);
    EXPECT_EQ(c.multi[3].rank, 4);
    EXPECT_DOUBLE_EQ(c.multi[3].relative, 0.5);
    ASSERT_EQ(c.single.size(), 1u);
    EXPECT_DOUBLE_EQ(c.single[0].relative, 1.0);
    ASSERT_EQ(c.not_ranked.size(), 1u) << "a custom run is never ranked, whatever its score";
    EXPECT_EQ(c.not_ranked[0].cpu, "D");

    const Comparison single_only = compare_runs({found("multi", 200, "B"), found("single", 90, "A")}, "single");
    EXPECT_TRUE(single_only.multi.empty());
    EXPECT_EQ(single_only.single.size(), 1u);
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
    EXPECT_EQ(run(options, lines({run_line(200, "Good \x1b]0;owned\x07 CPU"), run_line(100, "Slow")})), 1);
    EXPECT_EQ(err.str(), "pyrelite-cli: /nonexistent/h.json: cannot be read (No such file or directory)\n");
    const std::string table = out.str();
    EXPECT_NE(table.find("Multi-core ranking"), std::string::npos) << table;
    EXPECT_NE(table.find("Good ?]0;owned? CPU"), std::string::npos) << "control characters are never printed";
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    EXPECT_LT(table.find("Good"), table.find("Slow"));
    EXPECT_NE(table.find(" 50.0 %"), std::string::npos) << table;
}

TEST_F(CompareCommand, JsonAndCsvCarryEveryRunForScripts) {
    json unverified = run_line(500, "Odd");
    unverified["verified"] = false;
    const std::string input = lines({run_line(200, "Fast, \"new\""), run_line(100, "Slow"), unverified});

    CompareOptions options;
    options.files = {"-"};
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, input), 0) << err.str();
    const json document = json::parse(out.str());
    ASSERT_EQ(document["rankings"]["multi"].size(), 2u);
    EXPECT_EQ(document["rankings"]["multi"][0]["cpu"], "Fast, \"new\"");
    EXPECT_EQ(document["rankings"]["multi"][1]["relative"], 0.5);
    EXPECT_EQ(document["rankings"]["single"].size(), 0u);
    ASSERT_EQ(document["not_ranked"].size(), 1u);
    EXPECT_EQ(document["not_ranked"][0]["reason"], "its image differs from the reference");
    EXPECT_EQ(document["not_ranked"][0]["verified"], false);

    options.format = CompareFormat::csv;
    options.type = "multi";
    ASSERT_EQ(run(options, input), 0);
    std::istringstream csv(out.str());
    std::vector<std::string> rows;
    for (std::string row; std::getline(csv, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 4u) << out.str();
    EXPECT_EQ(rows[0].rfind("type,rank,score,relative,", 0), 0u);
    EXPECT_EQ(rows[1].rfind("multi,1,200,1.0000,600.000,\"Fast, \"\"new\"\"\",8,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[3].rfind("multi,,500,,", 0), 0u) << rows[3];
    EXPECT_NE(rows[3].find(",false,its image differs from the reference,"), std::string::npos) << rows[3];
}

}  // namespace
}  // namespace pyrelite
