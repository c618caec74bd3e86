// The report's page: what it reads, what it shows, that nothing from another machine becomes markup,
// that `compare` reads the page back to the same ranking, and that a thousand runs stay a small page.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/compare_command.h"
#include "cli/report_command.h"
#include "report/html_writer.h"
#include "report/report_page.h"
#include "support/result_lines.h"
#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

using nlohmann::json;
using testing::RunLine;
using testing::ScratchDirectory;
using testing::json_lines_text;
using testing::read_text;
using testing::write_text;

// The search goes on one character after the start of the last match, so overlapping matches would
// count too. Markers such as "<svg" cannot overlap themselves, and "</svg>" does not contain
// "<svg", so opening and closing tags are counted apart.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// `stress --json` of a test that found a wrong tile, written by the command's own writers.
std::vector<json> stress_lines() {
    // The figures agree with each other. The second status gives the rate since the first: (1170 -
    // 600) / 60 = 9.5 tiles per second, which is 0.95 of the first rate. The summary gives the
    // whole test: 1171 / 120.2 = 9.74. The error count rises from 0 to 1 after the mismatch line
    // between the two statuses.
    return {
        stress_status_json({.elapsed_seconds = 60.0,
                            .tiles_checked = 600,
                            .tiles_per_second = 10.0,
                            .relative_rate = 1.0,
                            .errors = 0,
                            .sensors = {3600.0, 71.0}}),
        tile_mismatch_json(
            {.tile = 1433, .worker = 2, .processor_at_start = 5, .processor_at_end = 5, .seconds = 75.5}),
        stress_status_json({.elapsed_seconds = 120.0,
                            .tiles_checked = 1170,
                            .tiles_per_second = 9.5,
                            .relative_rate = 0.95,
                            .errors = 1,
                            .sensors = {3400.0, 88.0}}),
        stress_summary_json({.version = "1.2.0",
                             .result = "fail",
                             .elapsed_seconds = 120.2,
                             .workers = 8,
                             .tiles_checked = 1171,
                             .tiles_per_second = 9.74,
                             .errors = 1,
                             .environment = testing::bare_metal()}),
    };
}

// `scaling --json` of a hybrid machine, written by the command's own writers.
std::vector<json> scaling_lines() {
    // A null core type becomes an empty string, because a `std::string` cannot be built from a
    // null pointer. Efficiency is derived from the other two arguments, for example 3.1 / 4 =
    // 0.775 for four workers.
    const auto point = [](int workers, double speed_up, const char* core_type) {
        return scaling_point_json({.workers = workers,
                                   .core_type = core_type ? core_type : "",
                                   .tiles_checked = 100 * workers,
                                   .weighted_tiles = 100.0 * workers,
                                   .weighted_tiles_per_second = 10.0 * speed_up,
                                   .speed_up = speed_up,
                                   .efficiency = speed_up / workers,
                                   .seconds = 10.2,
                                   .setup_seconds = 0.01});
    };
    // The last point has one worker like the first, and only its core type tells them apart. Its
    // speed-up of 0.6 gives 10 * 0.6 = 6 tiles per second, the rate the summary lists for that
    // core type.
    return {point(1, 1.0, nullptr), point(2, 1.9, nullptr), point(4, 3.1, nullptr), point(1, 0.6, "efficiency"),
            scaling_summary_json({.version = "1.2.0",
                                  .usable_processors = 4,
                                  .logical_processors = 4,
                                  .physical_cores = 2,
                                  .result = "complete",
                                  .smt_uplift = 0.21,
                                  .core_type_rates = {{"efficiency", 6.0}}})};
}

// `run --repeat 3 --json`: the three runs, then the summary.
std::vector<json> repeat_lines() {
    std::vector<json> lines;
    // The hour moves on with each run, 10, 11 and 12, so the three runs have dates of their own
    // and a known order in time.
    int hour = 10;
    for (int score : {1000, 1012, 990}) {
        lines.push_back(testing::run_line(RunLine{.score = score, .cpu = "Bench Processor", .computer_name = "bench-box",
                                                  .date = "2026-12-01T" + std::to_string(hour++) + ":00:00"}));
    }
    RepeatSummary summary;
    summary.version = "1.2.0";
    // The scores repeat those of the run lines above in the same order; a reader can match the
    // summary to the runs that came before it.
    summary.types = {{RunType::multi, {1000, 1012, 990}, {119.9, 118.5, 121.1}, true}};
    summary.rule.planned_runs = 3;
    summary.rounds_done = 3;
    summary.stopped_because = "the 3 runs planned are done";
    lines.push_back(repeat_summary_json(summary));
    return lines;
}

// The page made from `files` (name, text), written in `dir`; its path.
std::string make_report(const ScratchDirectory& dir, const std::vector<std::pair<std::string, std::string>>& files,
                        std::string* err_text = nullptr, int* status = nullptr) {
    // The files are passed on in the order given, which decides the order of the runs on the page.
    // The returned path is only where the page was asked for: when the command writes none, the
    // path still comes back and names no file. No status is checked here, so a caller that expects
    // success or failure asks for `status` and `err_text`.
    ReportOptions options;
    for (const auto& [name, text] : files) {
        write_text(dir.file(name), text);
        options.files.push_back(dir.file(name));
    }
    options.output = dir.file("report.html");
    // Standard input is empty; a report made here depends on its files alone.
    std::istringstream in;
    std::ostringstream out, err;
    const int result = run_report_command(options, in, out, err);
    if (err_text) *err_text = err.str();
    if (status) *status = result;
    return options.output;
}

json compare_json(const std::vector<std::string>& files) {
    CompareOptions options;
    options.files = files;
    options.format = CompareFormat::json;
    std::istringstream in;
    std::ostringstream out, err;
    // A failure here does not stop the function, so output that is not JSON makes the parse below
    // throw. The error text is added to the message because the exit code alone would not say
    // which file was refused.
    EXPECT_EQ(run_compare_command(options, in, out, err), 0) << err.str();
    return json::parse(out.str());
}

// A comparison without where each run was found, which differs between the files and the page, and
// so does the name of a machine whose runs record none (a history's, named by its file).
json without_sources(json comparison) {
    // The comparison is taken by value, so the caller's copy keeps its sources. Machines named
    // after a file get one common name on both sides. That suits input with a single history; with
    // several of them this would hide a mix-up between files, and such a test has to compare the
    // groups as they are.
    for (json& group : comparison["groups"]) {
        for (json& machine : group["machines"]) {
            const std::string name = machine["computer_name"].get<std::string>();
            if (name.ends_with("/history.json") || name.ends_with("/report.html")) machine["computer_name"] = "a file";
        }
    }
    for (json& version : comparison["rankings"]) {
        for (const char* type : {"single", "multi"}) {
            // A type or list that is absent reads as null here and loops zero times, and erasing a
            // member that is not there does nothing. The same code therefore serves comparisons
            // with empty parts.
            for (json& run : version[type]) run.erase("source");
        }
    }
    for (const char* list : {"version_not_recorded", "not_ranked", "failed_checks"}) {
        for (json& run : comparison[list]) run.erase("source");
    }
    return comparison;
}

TEST(HtmlWriter, TextFromOtherMachinesBecomesInertText) {
    // Each input is paired with its exact output. Text that already looks escaped is escaped
    // again, so a reader sees what the machine really reported. A control character or a direction
    // mark becomes one question mark, even where it takes three bytes in UTF-8, while broken UTF-8
    // gives one for each bad byte. Other characters outside ASCII pass unchanged.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"it's R&D", "it&#39;s R&amp;D"},
        {"&lt;already escaped&gt;", "&amp;lt;already escaped&amp;gt;"},
        {"bell\a escape\x1b[31m del\x7f", "bell? escape?[31m del?"},
        {"evil\u202Egpj.exe \u2066isolate\u2069", "evil?gpj.exe ?isolate?"},
        {"broken \xff\xfe UTF-8", "broken ?? UTF-8"},
        {"Ryzen™ 東京 é", "Ryzen™ 東京 é"},
    };
    for (const auto& c : cases) EXPECT_EQ(html_text(c.name), c.shown) << c.name;
}

TEST(HtmlWriter, EmbeddedJsonCannotEndItsBlockAndReadsBackTheSame) {
    const json value = {{"cpu_name", "</script><script>alert(1)</script><!-- & \u2028 \u202E"}, {"n", 1.5}};
    const std::string text = script_json(value);
    // A browser does not decode entities inside a script element, so "&lt;" would reach the JSON
    // reader as those four characters. The signs must be written as JSON escapes, which keep
    // "</script>" out of the text and still parse back to the same value.
    EXPECT_EQ(text.find_first_of("<>&"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos) << "only ASCII in the block: " << text;
    EXPECT_EQ(json::parse(text), value);
}

TEST(HtmlWriter, CoordinatesAreShortAndFinite) {
    EXPECT_EQ(svg_number(12.04), "12");
    // 12.25 is exact in binary, so this is a true tie, and it rounds up. Whole results lose their
    // decimal, and -0.01 becomes "0", not "-0". Infinity has no place in a coordinate and becomes
    // "0".
    EXPECT_EQ(svg_number(12.25), "12.3");
    EXPECT_EQ(svg_number(-0.01), "0");
    EXPECT_EQ(svg_number(std::numeric_limits<double>::infinity()), "0");
    // The ticks are joined into one string, so a single comparison checks their number, values and
    // order.
    const auto ticks_text = [](double low, double high, int count) {
        std::string text;
        for (double tick : round_ticks(low, high, count)) text += figure_text(tick, 1) + " ";
        return text;
    };
    // The count is a wish, not a promise: asking for 4 over 0 to 100 gives steps of 20 and six
    // ticks.
    EXPECT_EQ(ticks_text(0.0, 100.0, 4), "0.0 20.0 40.0 60.0 80.0 100.0 ");
    // The step is 0.2 and the next tick, 4.0, would lie past the end, so the last one is 3.8.
    // Ticks stay within the range even when its ends get none.
    EXPECT_EQ(ticks_text(3.2, 3.9, 3), "3.2 3.4 3.6 3.8 ");
    EXPECT_EQ(ticks_text(-7.0, 12.0, 4), "-5.0 0.0 5.0 10.0 ");
    // A range of no width still gives one tick, and the search for a step must not divide by it.
    EXPECT_EQ(ticks_text(5.0, 5.0, 4), "5.0 ");
}

TEST(ReportPage, HostileNamesNeverBecomeMarkup) {
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>", "\"><svg onload=alert(1)>", "' onmouseover='alert(1)", "R&D <b>bold</b>",
        "</script><script>alert(2)</script>", "<!--", "bell\a\x1b]0;title\a", "node\u202E10-edon",
    };
    ScratchDirectory dir;
    std::vector<json> lines;
    // Falling scores keep all sixteen runs different. Every name appears twice as processor and
    // computer, and once as the version too, because a version ends up in headings as well as in
    // tables.
    int score = 2000;
    for (const std::string& name : hostile) {
        lines.push_back(testing::run_line(RunLine{.score = score--, .cpu = name, .computer_name = name, .version = name}));
        lines.push_back(testing::run_line(
            RunLine{.score = score--, .cpu = name, .computer_name = name, .date = "2026-12-02T10:00:00"}));
    }
    const std::string page = read_text(make_report(dir, {{"hostile.jsonl", json_lines_text(lines)}}));
    // The only script element is the page's block of values, and it is no program.
    EXPECT_EQ(count_of(page, "<script"), 1u);
    // A name holding "</script>" would add to this count if it reached the page raw, either in the
    // text or inside the block of values.
    EXPECT_EQ(count_of(page, "</script"), 1u);
    EXPECT_EQ(count_of(page, "<svg"), count_of(page, "</svg>"));
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    EXPECT_EQ(page.find("<svg onload"), std::string::npos);
    for (const char* raw : {"\a", "\x1b", "\xE2\x80\xAE"}) EXPECT_EQ(page.find(raw), std::string::npos);
    // The checks above would also pass on a page that dropped the names. This one requires each
    // name to be shown, in its escaped form.
    for (const std::string& name : hostile) EXPECT_NE(page.find(html_text(name)), std::string::npos) << name;
}

TEST(ReportPage, ComparingThePageGivesTheRankingOfItsFiles) {
    ScratchDirectory dir;
    std::vector<json> fleet;
    const char* machines[] = {"node-01", "node-02", "node-03", "slow-twin"};
    for (int week = 0; week < 3; ++week) {
        for (int m = 0; m < 4; ++m) {
            const std::string date = "2026-12-0" + std::to_string(1 + week) + "T1" + std::to_string(m) + ":00:00";
            // The last machine scores around 800 while the others start at 1000, 1010 and 1020, so
            // the comparison has a slow machine to carry through the page. The week is added to
            // keep the runs of one machine apart.
            fleet.push_back(testing::run_line(RunLine{.score = m == 3 ? 800 + week : 1000 + 10 * m + week,
                                                      .computer_name = machines[m], .date = date}));
            fleet.push_back(testing::run_line(RunLine{
                .type = RunType::single, .threads = 1, .score = 150 + m, .computer_name = machines[m], .date = date}));
        }
    }
    fleet.push_back(testing::run_line(RunLine{.score = 1200, .computer_name = "old", .version = "1.1.9"}));
    json custom = testing::run_line(RunLine{.score = 5000, .computer_name = "custom"});
    // Width and tile count change together, so this line counts as a run of another image and
    // lands in `not_ranked`, not among the failed checks.
    custom["config"]["width"] = 320;
    custom["tiles_rendered"] = 10 * 34;
    json edited = testing::run_line(RunLine{.score = 1000, .computer_name = "edited"});
    // The score alone is changed; the rest of the line was made for a score of 1000 and
    // contradicts it. That is what puts the run in `failed_checks`.
    edited["score"] = 9999;
    json before_versions = testing::run_line(RunLine{.score = 990, .computer_name = "old-line"});
    before_versions.erase("version");
    fleet.push_back(custom);
    fleet.push_back(edited);
    fleet.push_back(before_versions);
    // The second run has an empty version and must be treated like a run without one. The first
    // keeps the helper's default version and can be ranked.
    const std::string history =
        json{{"runs", {testing::history_run("single", 140, "Home CPU", "2026-11-30T09:00:00"),
                       testing::history_run("multi", 700, "Home CPU", "2026-11-30T09:05:00", "")}}}
            .dump(2);
    std::vector<json> repeat = repeat_lines();
    std::string err;
    int status = -1;
    const std::string page = make_report(dir,
                                         {{"fleet.jsonl", json_lines_text(fleet)},
                                          {"history.json", history},
                                          {"repeat.jsonl", json_lines_text(repeat)},
                                          {"stress.jsonl", json_lines_text(stress_lines())},
                                          {"scaling.jsonl", json_lines_text(scaling_lines())}},
                                         &err, &status);
    EXPECT_EQ(status, 0) << err;
    // The stress and scaling files are left out because `compare` is about runs. The page was made
    // from all five files, so reading it must also pass over the stress and scaling records in its
    // block.
    const json from_files =
        compare_json({dir.file("fleet.jsonl"), dir.file("history.json"), dir.file("repeat.jsonl")});
    const json from_page = compare_json({page});
    EXPECT_EQ(without_sources(from_page), without_sources(from_files));
    ASSERT_EQ(from_page["rankings"].size(), 2u);
    // Four machines in three weeks give 12 multi-core runs, and the repeat series adds 3. The run
    // of version 1.1.9 has a ranking of its own, and the custom, edited and unversioned runs are
    // in none.
    EXPECT_EQ(from_page["rankings"][0]["multi"].size(), 15u);
    EXPECT_EQ(from_page["version_not_recorded"].size(), 2u);  // the history's multi-core run, the old line
    EXPECT_EQ(from_page["not_ranked"].size(), 1u);
    EXPECT_EQ(from_page["failed_checks"].size(), 1u);

    // The page read as a report's input holds what the files held, so a report of reports loses nothing.
    std::istringstream in;
    const ReportInput again = read_report_input({page}, in);
    EXPECT_TRUE(again.problems.empty()) << again.problems.front();
    // Runs that no ranking accepts are kept too: 28 lines of the fleet, 2 of the history and 3 of
    // the series make 33.
    EXPECT_EQ(again.runs.size(), fleet.size() + 2 + 3);
    EXPECT_EQ(again.series.size(), 1u);
    EXPECT_EQ(again.stress_tests.size(), 1u);
    EXPECT_EQ(again.sweeps.size(), 1u);
    // The first run of the first file is still first, so the page keeps the order of its input.
    EXPECT_EQ(again.runs.front().result.system.computer_name, "node-01");
}

// Histories name no machine: each file stands for one. A page made of several keeps which file each
// run came from, so that compare reads the same machines from the page as from the files: the slow
// one still slow for its group, and still below the baseline.
TEST(ReportPage, EachHistorysRunsStayTheirFilesMachineOnThePage) {
    ScratchDirectory dir;
    std::vector<std::string> files;
    // With the day added, the medians are 402, 406 and 292. The third file lies about 27 % below
    // the middle one, 402, which is enough for it to be listed.
    for (const auto& [name, score] : std::vector<std::pair<std::string, int>>{{"a", 400}, {"b", 404}, {"c", 290}}) {
        json runs = json::array();
        for (int day = 1; day <= 3; ++day) {
            runs.push_back(testing::history_run("single", score + day, "Shared CPU",
                                                "2026-12-0" + std::to_string(day) + "T10:00:00"));
        }
        write_text(dir.file(name + "-history.json"), json{{"runs", runs}}.dump());
        files.push_back(dir.file(name + "-history.json"));
    }
    ReportOptions options{.files = files, .output = dir.file("fleet.html")};
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(run_report_command(options, in, out, err), 0) << err.str();
    const json from_files = compare_json(files), from_page = compare_json({options.output});
    ASSERT_EQ(from_page["groups"].size(), 1u) << from_page.dump(1);
    // The groups are compared whole, with machine names and sources, because those names are the
    // file paths this test is about.
    EXPECT_EQ(from_page["groups"], from_files["groups"]);
    EXPECT_EQ(from_page["look_at"], from_files["look_at"]);
    // The machine's name is the path of the original history, not of the page it was read from.
    EXPECT_EQ(from_page["look_at"][0]["computer_name"], dir.file("c-history.json"));
    EXPECT_EQ(from_page["rankings"][0]["single"][0]["source"], from_files["rankings"][0]["single"][0]["source"]);
}

TEST(ReportInput, StressScalingAndRepeatOutputBecomeTheirRecords) {
    ScratchDirectory dir;
    write_text(dir.file("stress.jsonl"), json_lines_text(stress_lines()));
    write_text(dir.file("scaling.jsonl"), json_lines_text(scaling_lines()));
    write_text(dir.file("repeat.jsonl"), json_lines_text(repeat_lines()));
    std::istringstream in;
    // The three files are read in one call, so records of different kinds must not be mixed: each
    // file has to end up in its own list.
    const ReportInput input =
        read_report_input({dir.file("stress.jsonl"), dir.file("scaling.jsonl"), dir.file("repeat.jsonl")}, in);
    EXPECT_TRUE(input.problems.empty());

    ASSERT_EQ(input.stress_tests.size(), 1u);
    const StressTest& stress = input.stress_tests[0];
    ASSERT_EQ(stress.statuses.size(), 2u);
    EXPECT_EQ(stress.statuses[1].relative_rate, 0.95);
    EXPECT_EQ(stress.statuses[1].sensors.hottest_celsius, 88.0);
    ASSERT_EQ(stress.wrong_tiles.size(), 1u);
    EXPECT_EQ(stress.wrong_tiles[0].tile, 1433);
    ASSERT_TRUE(stress.summary);
    EXPECT_EQ(stress.summary->result, "fail");
    EXPECT_EQ(stress.summary->workers, 8);
    EXPECT_EQ(stress.source, dir.file("stress.jsonl") + ":1");

    ASSERT_EQ(input.sweeps.size(), 1u);
    ASSERT_EQ(input.sweeps[0].points.size(), 4u);
    EXPECT_EQ(input.sweeps[0].points[3].core_type, "efficiency");
    ASSERT_TRUE(input.sweeps[0].summary);
    EXPECT_EQ(input.sweeps[0].summary->smt_uplift, 0.21);

    ASSERT_EQ(input.series.size(), 1u);
    EXPECT_EQ(input.series[0].machine, "bench-box");
    // The values come back in the order the runs were made, not sorted, since 1012 stays between
    // 1000 and 990.
    EXPECT_EQ(judged_values(input.series[0].runs), (std::vector<double>{1000, 1012, 990}));
    // The repeat file's runs count once although they also belong to a series. Stress and scaling
    // records add no runs.
    EXPECT_EQ(input.runs.size(), 3u);

    // The page is made straight from the records in memory, so what follows depends neither on the
    // command nor on a file it writes.
    const std::string page = report_page(input);
    // Two panels of the stress chart besides the rate: clock and temperature; the wrong tile marked.
    EXPECT_NE(page.find("Clock, MHz"), std::string::npos);
    EXPECT_NE(page.find("Hottest processor temperature"), std::string::npos);
    // Each class marks one thing: the single wrong tile, the line of ideal scaling, and the median
    // of the one series. A second match would mean that something was drawn twice.
    EXPECT_EQ(count_of(page, "class=\"wrong\""), 1u);
    EXPECT_EQ(count_of(page, "class=\"ideal\""), 1u);
    EXPECT_EQ(count_of(page, "class=\"median\""), 1u);
    // Every chart is an image with a name and a description, and has a table.
    const std::size_t charts = count_of(page, "<svg");
    EXPECT_EQ(charts, 5u);  // ranking, over time, spread, stress, scaling
    // Comparing with the chart count makes this hold for each chart, without naming them.
    EXPECT_EQ(count_of(page, "<svg role=\"img\" aria-labelledby="), charts);
    EXPECT_EQ(count_of(page, "<desc id="), charts);
    // There may be more tables than charts, since some sections have figures but no drawing, so
    // this is a lower bound.
    EXPECT_GE(count_of(page, "<table"), charts);
}

TEST(ReportInput, BadRecordsAreNamedAndTheRestIsShown) {
    // Each record breaks one rule: a wrong type, a negative count, a sensor that is optional but
    // not a number, a time far out of range, zero workers, a negative score, an empty list, or a
    // fraction where a whole number belongs. The event "summary" is shared by several commands, so
    // the other members decide which one is named: `types` points to a repeated run, `workers`
    // with `tiles_checked` to a stress test.
    const struct {
        json record;
        std::string named;
    } cases[] = {
        {{{"event", "status"}, {"elapsed_seconds", "soon"}, {"tiles_checked", 1}, {"tiles_per_second", 1.0},
          {"errors", 0}},
         "a status line of 'stress --json'"},
        {{{"event", "status"}, {"elapsed_seconds", 60}, {"tiles_checked", -5}, {"tiles_per_second", 1.0},
          {"errors", 0}},
         "a status line of 'stress --json'"},
        {{{"event", "status"}, {"elapsed_seconds", 60}, {"tiles_checked", 5}, {"tiles_per_second", 1.0},
          {"errors", 0}, {"hottest_cpu_celsius", "hot"}},
         "a status line of 'stress --json'"},
        {{{"event", "mismatch"}, {"elapsed_seconds", 1.0}, {"tile", "all"}, {"worker", 0}},
         "a wrong tile of 'stress --json'"},
        {{{"event", "mismatch"}, {"elapsed_seconds", 1e300}, {"tile", 1}, {"worker", 0}},
         "a wrong tile of 'stress --json'"},
        {{{"event", "point"}, {"workers", 0}, {"tiles_checked", 1}, {"weighted_tiles_per_second", 1.0},
          {"speed_up", 1.0}, {"efficiency", 1.0}, {"seconds", 1.0}},
         "a point of 'scaling --json'"},
        {{{"event", "summary"}, {"types", {{{"type", "multi"}, {"of", "score"}, {"scores", {1000, -1}}}}}},
         "a summary of 'run --repeat'"},
        {{{"event", "summary"}, {"types", json::array()}}, "a summary of 'run --repeat' without a run type"},
        {{{"event", "summary"}, {"workers", 8}, {"tiles_checked", 1.5}}, "a summary of 'stress --json'"},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        // The bad record stands between two good ones of different kinds. This shows that reading
        // goes on after it and that the record before it is not lost.
        write_text(dir.file("r.jsonl"), json_lines_text({stress_lines()[0], c.record, scaling_lines()[0]}));
        std::istringstream in;
        const ReportInput input = read_report_input({dir.file("r.jsonl")}, in);
        ASSERT_EQ(input.problems.size(), 1u) << c.record;
        EXPECT_EQ(input.problems[0].rfind(dir.file("r.jsonl") + ":2: " + c.named, 0), 0u) << input.problems[0];
        EXPECT_EQ(input.stress_tests.size(), 1u);
        EXPECT_EQ(input.sweeps.size(), 1u);
        // What is embedded gets written into the page. Were the bad record among it, every report
        // made from that page would complain again.
        EXPECT_EQ(input.embedded.size(), 2u) << "the bad record is not carried on";
    }
}

TEST(ReportInput, JoinedStressFilesAreTwoTests) {
    std::vector<json> lines = stress_lines();
    lines.pop_back();  // the first test was cut short: no summary
    // The whole test follows directly, so the elapsed time goes from 120 back to 60 with no
    // summary between the two.
    for (const json& line : stress_lines()) lines.push_back(line);
    ScratchDirectory dir;
    write_text(dir.file("joined.jsonl"), json_lines_text(lines));
    std::istringstream in;
    const ReportInput input = read_report_input({dir.file("joined.jsonl")}, in);
    ASSERT_EQ(input.stress_tests.size(), 2u);
    EXPECT_FALSE(input.stress_tests[0].summary);
    // The one summary belongs to the test it ends. Joined wrongly, there would be a single test
    // with four statuses.
    ASSERT_TRUE(input.stress_tests[1].summary);
    EXPECT_EQ(input.stress_tests[1].summary->result, "fail");
    EXPECT_EQ(input.stress_tests[1].statuses.size(), 2u);
}

TEST(ReportCommand, ProblemsAreNamedAndThePageIsWrittenFromTheRest) {
    ScratchDirectory dir;
    std::string err;
    int status = -1;
    const std::string page = make_report(
        dir, {{"good.jsonl", json_lines_text({testing::run_line(RunLine{})})}, {"bad.jsonl", "{\"type\": 3\n"}},
        &err, &status);
    // The page exists, yet the status is 1, so a script can tell that part of the input was left
    // out.
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("bad.jsonl:1: not JSON"), std::string::npos) << err;
    const std::string text = read_text(page);
    EXPECT_NE(text.find("Files that could not be read whole"), std::string::npos);
    EXPECT_NE(text.find("node-01"), std::string::npos);

    // Nothing to show: no page.
    ScratchDirectory empty;
    // The path comes from the helper even though no file was written; the list of files in the
    // folder below is what proves there is no page.
    EXPECT_EQ(make_report(empty, {{"empty.jsonl", ""}}, &err, &status), empty.file("report.html"));
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("no report written"), std::string::npos) << err;
    EXPECT_EQ(empty.file_names(), (std::vector<std::string>{"empty.jsonl"}));

    // Standard input named twice, and a page that cannot be written.
    ReportOptions options{.files = {"-", "-"}, .output = dir.file("twice.html")};
    std::istringstream in;
    std::ostringstream out, err_stream;
    EXPECT_EQ(run_report_command(options, in, out, err_stream), 2);
    // The folder does not exist and is not created. The input is good, so the message can only be
    // about the output.
    options = ReportOptions{.files = {dir.file("good.jsonl")}, .output = dir.file("no such folder/report.html")};
    EXPECT_EQ(run_report_command(options, in, out, err_stream), 1);
    EXPECT_NE(err_stream.str().find("cannot write the report to"), std::string::npos) << err_stream.str();
}

TEST(ResultFiles, APageIsReadOnlyForTheResultsInIt) {
    const std::string opening(report_results_opening);
    const json run = testing::run_line(RunLine{});
    const struct {
        std::string page;
        std::size_t runs;
        std::string error;
    } cases[] = {
        {"<!DOCTYPE html>\n<p>{\"type\":1}</p>\n" + opening + "\n[\n" + run.dump() + "\n]\n</script>\n<p>{</p>\n", 1,
         ""},
        {"\xEF\xBB\xBF<html>\n" + opening + "\n[\n" + run.dump() + ",\n" + run.dump() + "\n]\n</script>\n", 2, ""},
        {"<!DOCTYPE html>\n<p>no results here</p>\n", 0, "p.html: a web page without Pyrelite results in it"},
        {"<!DOCTYPE html>\n" + opening + "\n[\n" + run.dump() + ",\n", 1,
         "p.html:4: the page's results are not closed (the page was cut short)"},
        // The tag as a tool that rewrites HTML may leave it: its attributes in another order, quoted
        // otherwise. Another element, or one more attribute, is no opening of results.
        {"<html>\n<script id='pyrelite-results'  type=\"application/json\">\n[\n" + run.dump() + "\n]\n</script>\n", 1,
         ""},
        {"<html>\n<script id=\"pyrelite-results\" type=\"text/javascript\">\n[\n" + run.dump() + "\n]\n</script>\n", 0,
         "p.html: a web page without Pyrelite results in it"},
        {"<html>\n<script type=\"application/json\" id=\"pyrelite-results\" src=\"x\">\n[\n" + run.dump() +
             "\n]\n</script>\n",
         0, "p.html: a web page without Pyrelite results in it"},
    };
    for (const auto& c : cases) {
        const ResultsReading reading = read_results_text(c.page, "p.html");
        EXPECT_EQ(reading.runs.size(), c.runs) << c.page;
        EXPECT_EQ(reading.error, c.error) << c.page;
    }
}

// The text of the first element `tag` ("<svg", "<table") in the section of `page` headed `title`.
std::string element_after(const std::string& page, const std::string& title, const std::string& tag) {
    // The title must match the whole text up to the end of the heading, so a title that is only
    // the start of a longer one is not found. Without the heading or the element the result is
    // empty, and the caller's own search then fails and prints it. The text ends at the first
    // closing tag, so `tag` must be an element that does not contain another of its kind.
    const std::size_t heading = page.find(">" + title + "</h2>");
    if (heading == std::string::npos) return {};
    const std::size_t start = page.find(tag, heading);
    const std::string end = "</" + tag.substr(1) + ">";
    if (start == std::string::npos) return {};
    return page.substr(start, page.find(end, start) + end.size() - start);
}

TEST(ReportPage, TheRankingHasABarPerMachineAndTheTablesEveryRun) {
    // Only the day differs between the dates of one machine, and "fast" is given its runs in order
    // of day. Its scores of 1000, 1010 and 990 have the median 1000, against which the other
    // machines' percentages are easy to read.
    const auto run = [](const std::string& machine, int score, int day, const std::string& cpu = "Test Processor") {
        return testing::run_line(RunLine{.score = score,
                                         .cpu = cpu,
                                         .computer_name = machine,
                                         .date = "2026-12-0" + std::to_string(day) + "T10:00:00"});
    };
    json throttled = run("fast", 1010, 2);
    throttled["throttle_events"] = 3;
    const std::vector<json> fleet = {run("fast", 1000, 1), throttled,
                                     run("fast", 990, 3),  run("mid-b", 900, 1),
                                     run("mid-a", 900, 2), run("slow", 700, 2)};
    ScratchDirectory dir;
    const std::string page = read_text(make_report(dir, {{"fleet.jsonl", json_lines_text(fleet)}}));
    const std::string chart = element_after(page, "Multi-core ranking, version 1.2.0", "<svg");
    // One bar for each machine: the three runs of "fast" share one, drawn at their median and
    // labelled with their number.
    EXPECT_EQ(count_of(chart, "<rect "), 4u);
    EXPECT_NE(chart.find(">1000 \u00b7 3 runs \u00b7 THROTTLED</text>"), std::string::npos) << chart;
    EXPECT_NE(chart.find(">700</text>"), std::string::npos) << chart;
    // Best first, equal medians sharing a rank; one processor for all is said once, in the caption.
    const std::string table = element_after(page, "Multi-core ranking, version 1.2.0", "<table");
    // Each search starts where the last row was found, so the rows must come in this order and not
    // merely exist. The file names mid-b before mid-a; at equal scores the table goes by name. Two
    // machines share rank 2, so the next rank is 4.
    std::size_t at = 0;
    // How sure each median is: the range of three runs (an interval needs six), nothing of one.
    for (const char* row : {"<td>1<th scope=\"row\">fast<td>1000<td>100.0 %<td>3<td>2026-12-03 10:00<td>range 990 to "
                            "1010<td>THROTTLED",
                            "<td>2<th scope=\"row\">mid-a<td>900<td>90.0 %<td>1", "<td>2<th scope=\"row\">mid-b<td>900",
                            "<td>4<th scope=\"row\">slow<td>700<td>70.0 %<td>1<td>2026-12-02 10:00<td>-<td>\n"}) {
        at = table.find(row, at);
        EXPECT_NE(at, std::string::npos) << row << "\n" << table;
    }
    EXPECT_NE(table.find("every machine (processor: Test Processor; threads: 8)"), std::string::npos) << table;
    EXPECT_EQ(table.find(">Processor<"), std::string::npos) << table;
    // Every run of a machine with more than one is in the table of scores over time.
    const std::string over_time = element_after(page, "Multi-core scores over time, version 1.2.0", "<table");
    // The name is written once, in a cell spanning the three rows, so the second and third rows
    // begin with the date.
    EXPECT_NE(over_time.find("<th scope=\"row\" rowspan=\"3\">fast<td>2026-12-01 10:00<td>1000\n"
                             "<tr><td>2026-12-02 10:00<td>1010\n<tr><td>2026-12-03 10:00<td>990\n"),
              std::string::npos)
        << over_time;

    // Machines of other processors: the table names each machine's.
    std::vector<json> mixed = fleet;
    mixed.push_back(run("other", 800, 1, "Other Processor"));
    // This writes over the first report in the same folder, which does no harm because that page
    // was already read into a string.
    const std::string mixed_page = read_text(make_report(dir, {{"mixed.jsonl", json_lines_text(mixed)}}));
    const std::string mixed_table = element_after(mixed_page, "Multi-core ranking, version 1.2.0", "<table");
    EXPECT_NE(mixed_table.find(">Processor<"), std::string::npos) << mixed_table;
    // 800 against the best median of 1000 is 80.0 %. The processor and the thread count have
    // columns of their own now that the caption can no longer speak for all machines.
    EXPECT_NE(mixed_table.find("other<td>800<td>80.0 %<td>1<td>2026-12-01 10:00<td>-<td>Other Processor<td>8"),
              std::string::npos)
        << mixed_table;
}

// Two sets on the page: each set's runs as points with the median and its bracket, a table of both
// and the verdict, the work only one set did said; the page still reads back as all its runs.
TEST(ReportPage, TwoSetsAreDrawnWithTheirMediansAndTheVerdict) {
    const auto run = [](int score, int hour, const std::string& machine = "bench") {
        return testing::run_line(RunLine{
            .score = score, .computer_name = machine, .date = "2026-12-01T1" + std::to_string(hour) + ":00:00"});
    };
    std::vector<json> before, after;
    // The sets do not overlap: 1000 to 1004 against 1100 to 1104. The medians are 1002 and 1102, a
    // ratio of 1.0998, which is shown as 10.0 %.
    for (int i = 0; i < 5; ++i) {
        before.push_back(run(1000 + i, i));
        after.push_back(run(1100 + i, i));
    }
    json single = run(300, 6);
    // The thread count stands in two places on a line, and both must change with the type for the
    // run to agree with itself.
    single["type"] = "single";
    single["threads"] = 1;
    single["config"]["threads"] = 1;
    before.push_back(single);
    ScratchDirectory dir;
    write_text(dir.file("before.jsonl"), json_lines_text(before));
    write_text(dir.file("after.jsonl"), json_lines_text(after));
    ReportOptions options{
        .output = dir.file("ab.html"), .a_files = {dir.file("before.jsonl")}, .b_files = {dir.file("after.jsonl")}};
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(run_report_command(options, in, out, err), 0) << err.str();
    const std::string page = read_text(options.output);
    // The heading stops before the interval's bounds, so the test fixes the verdict and leaves the
    // exact interval open.
    const std::string heading = "Multi-core, version 1.2.0, the standard benchmark: B is faster by 10.0 % (95 % CI ";
    ASSERT_NE(page.find(heading), std::string::npos) << page;
    const std::string chart = element_after(page, "Set A against set B", "<svg");
    // Five runs of each set make ten points. The single-core run is not among them, since set B
    // has nothing to hold against it; a sentence on the page mentions it instead.
    EXPECT_EQ(count_of(chart, "<circle "), 10u) << "every run a point";
    EXPECT_EQ(count_of(chart, "class=\"median\""), 2u) << chart;
    EXPECT_NE(chart.find(">Score (higher is faster)</text>"), std::string::npos) << chart;
    const std::string table = element_after(page, "Set A against set B", "<table");
    EXPECT_NE(table.find("<th scope=\"row\">A<td>5<td>1002<td>range 1000 to 1004<td>0.1 %<td>none"), std::string::npos)
        << table;
    EXPECT_NE(page.find("Verdict: B is faster by 10.0 %"), std::string::npos);
    EXPECT_NE(page.find("Only set A has single-core runs of version 1.2.0, the standard benchmark"), std::string::npos);
    // The page's values are every run of both sets.
    EXPECT_EQ(compare_json({options.output})["rankings"][0]["multi"].size(), 10u);

    // The remaining options still name set A and an output, so the missing second set is the sole
    // reason for status 2.
    options.b_files.clear();
    EXPECT_EQ(run_report_command(options, in, out, err), 2) << "a set alone compares with nothing";
}

// The page leads with what compare would have a fleet's keeper look at: a wrong image first, then a
// machine slow for its group; and it shows the groups themselves.
TEST(ReportPage, AFleetsPageLeadsWithTheMachinesToLookAt) {
    std::vector<json> fleet;
    for (const auto& [machine, score] : std::vector<std::pair<std::string, int>>{
             {"node-01", 1000}, {"node-02", 1004}, {"node-03", 996}, {"node-04", 800}}) {
        fleet.push_back(testing::run_line(RunLine{.score = score, .computer_name = machine}));
    }
    json wrong = testing::run_line(RunLine{.score = 990, .computer_name = "node-05", .date = "2026-12-02T10:00:00"});
    // The score of 990 is close to the healthy machines, so the failed verification is what brings
    // this machine to the list, not its speed.
    wrong["verified"] = false;
    wrong["sha256"] = std::string(64, '0');
    fleet.push_back(wrong);
    ScratchDirectory dir;
    const std::string page = read_text(make_report(dir, {{"fleet.jsonl", json_lines_text(fleet)}}));
    const std::string look = element_after(page, "Look at these machines", "<table");
    const std::size_t wrong_row = look.find("<th scope=\"row\">node-05<td>multi"),
                      slow_row = look.find("<th scope=\"row\">node-04<td>multi");
    ASSERT_NE(wrong_row, std::string::npos) << look;
    ASSERT_NE(slow_row, std::string::npos) << look;
    // The slow machine comes earlier in the file, so input order alone would put these rows the
    // other way round.
    EXPECT_LT(wrong_row, slow_row) << "the wrong image first";
    EXPECT_NE(look.find("wrong image: the run at"), std::string::npos) << look;
    // The wrong run is kept out of the group's median. The other four scores have the median (996
    // + 1000) / 2 = 998, and 800 is 19.8 % below it; with 990 included the median would be 996 and
    // the figure 19.7 %. The apostrophe appears in its escaped form because the page's own
    // sentences pass through the same escaping.
    EXPECT_NE(look.find("slow for its group: 19.8 % below the group&#39;s median"), std::string::npos) << look;
    // The position of the headings shows that the warnings stand above the ranking.
    EXPECT_LT(page.find(">Look at these machines</h2>"), page.find(">Multi-core ranking, version 1.2.0</h2>"));
    const std::string groups = element_after(page, "Machines that should score alike", "<table");
    EXPECT_NE(groups.find("<th scope=\"row\">node-04<td>1<td>800<td>-<td>-19.8 %<td>slow for its group"),
              std::string::npos)
        << groups;
}

// A series of a custom image has times, not scores, and says which image: not to be read as the
// benchmark's.
TEST(ReportPage, ASeriesOfACustomImageSaysWhichImage) {
    std::vector<json> lines;
    RepeatSummary summary;
    summary.version = "1.2.0";
    // The list of scores stays empty and the times are filled in below, one for each line and in
    // the same order, so summary and runs agree.
    summary.types = {{RunType::multi, {}, {}, false}};
    for (double seconds : {2.5, 2.25, 2.75}) {
        json custom = testing::run_line(RunLine{.computer_name = "vm"});
        custom["config"]["width"] = 320;
        custom["config"]["height"] = 180;
        custom["config"]["samples"] = 16;
        custom["tiles_rendered"] = 60;
        custom["custom"] = true;
        // Null says that the run has no verdict or score, as there is no reference for its image.
        // False would mean a wrong image.
        custom["verified"] = nullptr;
        custom["score"] = nullptr;
        custom["time_seconds"] = seconds;
        // The heading shows the first eight characters of this value, which tells apart custom
        // images of the same size.
        custom["sha256"] = std::string(64, 'c');
        lines.push_back(custom);
        summary.types[0].times_seconds.push_back(seconds);
    }
    lines.push_back(repeat_summary_json(summary));
    ScratchDirectory dir;
    const std::string page = read_text(make_report(dir, {{"custom.jsonl", json_lines_text(lines)}}));
    EXPECT_NE(page.find("<h3>Multi-core times of vm, 3 runs of a custom image: 320 x 180, 16 samples, depth 50, "
                        "image cccccccc, version 1.2.0</h3>"),
              std::string::npos)
        << page;
}

TEST(ReportPage, AFleetsScoresOverTimeDrawTheMachinesThatChangedMost) {
    std::vector<json> fleet;
    for (int machine = 0; machine < 9; ++machine) {
        const std::string name = "node-" + std::to_string(machine);
        // node-4 fell by a fifth; the others moved by their number of points.
        const int later = machine == 4 ? 800 : 1000 + machine;
        const std::string minute = "T10:0" + std::to_string(machine) + ":00";
        fleet.push_back(
            testing::run_line(RunLine{.score = 1000, .computer_name = name, .date = "2026-12-01" + minute}));
        fleet.push_back(
            testing::run_line(RunLine{.score = later, .computer_name = name, .date = "2026-12-02" + minute}));
    }
    ScratchDirectory dir;
    const std::string page = read_text(make_report(dir, {{"fleet.jsonl", json_lines_text(fleet)}}));
    const std::string chart = element_after(page, "Multi-core scores over time, version 1.2.0", "<svg");
    EXPECT_EQ(count_of(chart, "<polyline"), 6u);
    for (const char* drawn : {">node-4<", ">node-8<", ">node-5<"})
        EXPECT_NE(chart.find(drawn), std::string::npos) << drawn;
    for (const char* left : {">node-0<", ">node-1<", ">node-2<"})
        EXPECT_EQ(chart.find(left), std::string::npos) << left;
    // The chart has to say that it is a selection, or a reader would take the missing machines for
    // unchanged or absent ones.
    EXPECT_NE(chart.find("the 6 machines of 9 whose latest score differs most from their first"), std::string::npos);
    const std::string table = element_after(page, "Multi-core scores over time, version 1.2.0", "<table");
    // The limit applies to the chart alone: the table has all nine machines with two dates each,
    // 18 rows.
    EXPECT_EQ(count_of(table, "<th scope=\"row\" rowspan=\"2\">"), 9u) << table;
    EXPECT_EQ(count_of(table, "<td>2026-12-0"), 18u) << "every point of every machine: " << table;
}

// A thousand runs of a fleet (250 machines, each single- and multi-core twice) as real `run --json`
// lines: the page stays a few hundred kilobytes, with every machine in its ranking and every run in a
// table.
TEST(ReportPage, AThousandRunsMakeASmallPage) {
    std::vector<json> lines;
    for (int machine = 0; machine < 250; ++machine) {
        for (int week = 0; week < 2; ++week) {
            // Starting at 1000 gives every name the same length, so the size of the page does not
            // depend on the numbering.
            const std::string name = "node-" + std::to_string(1000 + machine);
            const std::string date = "2026-12-" + std::to_string(10 + week) + "T0" + std::to_string(week) + ":00:00";
            // The scores vary by machine and week, so the page cannot become small merely because
            // its runs are alike.
            lines.push_back(testing::run_line(RunLine{.threads = 16, .score = 4000 + machine * 3 + week,
                                                      .cpu = "AMD Ryzen 9 7950X 16-Core Processor",
                                                      .computer_name = name, .date = date}));
            lines.push_back(testing::run_line(RunLine{.type = RunType::single,
                                                      .threads = 1,
                                                      .score = 600 + machine + week,
                                                      .cpu = "AMD Ryzen 9 7950X 16-Core Processor",
                                                      .computer_name = name,
                                                      .date = date}));
        }
    }
    ScratchDirectory dir;
    std::string err;
    int status = -1;
    const std::string path = make_report(dir, {{"fleet.jsonl", json_lines_text(lines)}}, &err, &status);
    const std::string page = read_text(path);
    EXPECT_EQ(status, 0) << err;
    // The limit comes to about 358 bytes for each run, counting its table row, its share of the
    // charts and its embedded values.
    EXPECT_LT(page.size(), 350u * 1024) << "the page of 1000 runs takes " << page.size() << " bytes";
    EXPECT_EQ(count_of(page, "<rect "), 500u);  // a bar for each machine, per type
    for (const char* type : {"Single-core", "Multi-core"}) {
        const std::string section = std::string(type) + " scores over time, version 1.2.0";
        // The dates are the 10th and the 11th, so this prefix matches each row once: 250 machines
        // with two runs of each type.
        EXPECT_EQ(count_of(element_after(page, section, "<table"), "<td>2026-12-1"), 500u) << "every run of " << type;
    }
    EXPECT_EQ(compare_json({path})["rankings"][0]["multi"].size(), 500u);
    // The size is printed even when the test passes, so its growth can be followed before it
    // reaches the limit.
    std::cout << "[ report   ] 1000 runs: " << page.size() / 1024 << " KB\n";
}

// The members most runs share are judged on the first thousand; the runs after them are written
// against those and read back the same, however they differ.
TEST(ReportPage, RunsAfterTheFirstThousandReadBackTheSame) {
    std::vector<json> lines;
    for (int i = 0; i < 1100; ++i) {
        // The first thousand runs agree in processor, version, type and settings, so these become
        // the shared members. Each later run departs from them in a mix of ways given by its
        // number. Run 1001, for instance, is single-core, has no `sha256` and uses 16 samples,
        // since it is odd and divisible by 7 and by 11.
        const bool later = i >= 1000;
        const bool single = later && i % 2;
        json line = testing::run_line(RunLine{.threads = single ? 1 : 8,
                                              .score = 500 + i,
                                              .cpu = later ? "Later Processor" : "Test Processor",
                                              .computer_name = "node-" + std::to_string(i % 300),
                                              .version = later && i % 3 == 0 ? "1.1.9" : "1.2.0"});
        if (single) line["type"] = "single";
        // A member that is absent must stay absent after reading back, and must not be filled in
        // from the value the other runs share. Erasing one inside `system` and one at the top
        // level checks both depths.
        if (later && i % 5 == 0) line["system"].erase("os_name");
        if (later && i % 11 == 0) line.erase("sha256");
        if (later && i % 7 == 0) line["config"]["samples"] = 16;
        lines.push_back(line);
    }
    ScratchDirectory dir;
    const std::string page = make_report(dir, {{"fleet.jsonl", json_lines_text(lines)}});
    // Sources are removed because a run stands on different lines in the file and in the page;
    // everything else must be equal.
    EXPECT_EQ(without_sources(compare_json({page})), without_sources(compare_json({dir.file("fleet.jsonl")})));
}

TEST(ReportPage, DatesOfRunsAreDays) {
    EXPECT_EQ(date_in_days("1970-01-01T00:00:00"), 0.0);
    // 10957 days lead to the start of 2000, and January and the leap February add 31 + 29, which
    // makes 11017. Noon adds the half. The fractions used here are exact in binary, so the
    // comparison can be exact too.
    EXPECT_EQ(date_in_days("2000-03-01T12:00:00"), 11017.5);
    EXPECT_EQ(date_in_days("2026-12-16T03:00:00"), 20803.125);
    // The form is strict: a date without a time, a month 13 and a time zone letter at the end are
    // all refused. An empty optional keeps such a date apart from day 0, which is a valid result.
    for (const char* bad : {"", "2026-12-16", "2026-13-01T00:00:00", "2026-12-16T03:00:00Z", "yesterday"}) {
        EXPECT_EQ(date_in_days(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace pyrelite
