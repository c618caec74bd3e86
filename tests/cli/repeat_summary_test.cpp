// The summary of a repeated run: what it says of scored and unscored series, and when it warns.
#include "cli/repeat_summary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pyrelite {
namespace {

std::vector<RepeatedRuns> series(RunType type, std::initializer_list<double> scores, bool scored) {
    std::vector<RepeatedRuns> runs;
    for (double score : scores) add_repeated_run(runs, type, scored, score, 120000.0 / score);
    return runs;
}

std::string summary_text(std::vector<RepeatedRuns> runs, bool cancelled) {
    RepeatSummary summary;
    summary.types = std::move(runs);
    summary.cancelled = cancelled;
    return repeat_summary_text(summary);
}

TEST(RepeatSummary, ScoredSeriesShowsScoresStatisticsAndWarnsOnlyAboveThreePercent) {
    struct Case {
        std::initializer_list<double> scores;
        const char* statistics;  // the lines after the scores, up to what a series can tell
        bool warns;
    };
    const Case cases[] = {
        {{4000, 4040, 4020},
         "  median 4020   minimum 4000   maximum 4040   (a 95 % confidence interval of the median needs 6 runs)\n"
         "  spread 0.5 % (median absolute deviation), 1.0 % (maximum - minimum)\n"
         "  With 3 runs spreading 0.5 % (median absolute deviation), a change of 2.3 % or more would stand out",
         false},
        {{4000, 4200, 4100, 3000},
         "  median 4050   minimum 3000   maximum 4200   (a 95 % confidence interval of the median needs 6 runs)\n"
         "  spread 2.5 % (median absolute deviation), 29.6 % (maximum - minimum)\n",
         true},
        // From six runs on, the median's interval: here the lowest and the highest of six.
        {{4000, 4040, 4020, 4010, 4030, 4050},
         "  median 4025 (95 % CI 4000 to 4050)   minimum 4000   maximum 4050\n"
         "  spread 0.4 % (median absolute deviation), 1.2 % (maximum - minimum)\n"
         "  With 6 runs spreading 0.4 % (median absolute deviation), a change of 1.0 % or more would stand out",
         false},
    };
    for (const Case& c : cases) {
        const std::string text = summary_text(series(RunType::multi, c.scores, true), false);
        EXPECT_EQ(text.rfind("Summary of " + std::to_string(c.scores.size()) + " multi-core runs: scores 4000, ", 0), 0u) << text;
        EXPECT_NE(text.find(std::string(c.statistics)), std::string::npos) << text;
        EXPECT_EQ(text.find("warning: the multi-core runs differ by") != std::string::npos, c.warns) << text;
        if (c.warns) {
            for (const char* cause : {"other programs' load", "governor", "thermal limits", "run again"}) {
                EXPECT_NE(text.find(cause), std::string::npos) << cause;
            }
        }
    }
}

// A custom image or a spot check has a time and no score: it is summarised by its times and never
// said to have a score.
TEST(RepeatSummary, UnscoredSeriesIsJudgedByItsTimes) {
    std::vector<RepeatedRuns> runs;
    add_repeated_run(runs, RunType::single, false, 0, 2.0);
    add_repeated_run(runs, RunType::multi, false, 0, 1.0);
    add_repeated_run(runs, RunType::single, false, 0, 2.5);
    add_repeated_run(runs, RunType::multi, false, 0, 1.01);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].type, RunType::single) << "the types stay in the order they first ran";
    const std::string text = summary_text(runs, true);
    EXPECT_NE(text.find("Summary of the 2 single-core runs completed: times 2.00 s, 2.50 s\n"
                        "  median 2.25 s   minimum 2.00 s   maximum 2.50 s"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("warning: the single-core runs differ by 22.2 %"), std::string::npos) << text;
    EXPECT_EQ(text.find("warning: the multi-core"), std::string::npos) << text;
    EXPECT_EQ(text.find("score"), std::string::npos) << text;

    RepeatSummary summary;
    summary.cancelled = true;
    summary.types = runs;
    const nlohmann::json json = repeat_summary_json(summary);
    EXPECT_EQ(json["event"], "summary");
    EXPECT_EQ(json["cancelled"], true);
    ASSERT_EQ(json["types"].size(), 2u);
    EXPECT_EQ(json["types"][0]["of"], "time_seconds");
    EXPECT_FALSE(json["types"][0].contains("scores"));
    EXPECT_DOUBLE_EQ(json["types"][0]["median"].get<double>(), 2.25);
    EXPECT_EQ(json["types"][0]["spread_warning"], true);
    EXPECT_EQ(json["types"][1]["spread_warning"], false);
}

TEST(RepeatSummary, JsonOfAScoredSeriesCarriesScoresAndStatistics) {
    RepeatSummary summary;
    summary.types = series(RunType::single, {1000, 1010, 990}, true);
    const nlohmann::json json = repeat_summary_json(summary);
    const nlohmann::json& single = json["types"][0];
    EXPECT_EQ(single["type"], "single");
    EXPECT_EQ(single["runs"], 3);
    EXPECT_EQ(single["of"], "score");
    EXPECT_EQ(single["scores"], nlohmann::json::array({1000.0, 1010.0, 990.0}));
    EXPECT_EQ(single["times_seconds"].size(), 3u);
    EXPECT_DOUBLE_EQ(single["median"].get<double>(), 1000.0);
    EXPECT_DOUBLE_EQ(single["relative_range"].get<double>(), 0.02);
    EXPECT_DOUBLE_EQ(single["relative_mad"].get<double>(), 0.01);
    EXPECT_TRUE(single["median_ci_lower"].is_null()) << "three runs give no interval of the median";
    EXPECT_GT(single["detectable_change"].get<double>(), 0.01);
    EXPECT_EQ(json["cancelled"], false);

    summary.types = series(RunType::single, {1000, 1010, 990, 1005, 995, 1020, 985}, true);
    const nlohmann::json seven = repeat_summary_json(summary)["types"][0];
    EXPECT_DOUBLE_EQ(seven["median_ci_lower"].get<double>(), 985.0);  // the lowest and highest of seven
    EXPECT_DOUBLE_EQ(seven["median_ci_upper"].get<double>(), 1020.0);
}

// --repeat auto: never fewer than three runs, then until the spread is small enough, at a cap of runs or
// when another run would end after the cap of minutes; never on what the runs show of a difference.
TEST(RepeatSummary, AnAutomaticSeriesStopsByItsRule) {
    SeriesRule rule;
    rule.automatic = true;
    rule.planned_runs = 6;
    rule.target_spread = 0.015;
    rule.max_minutes = 60;
    const auto steady = series(RunType::single, {4000, 4010, 4005}, true);
    const auto noisy = series(RunType::single, {4000, 4400, 3600, 4200}, true);
    struct Case {
        const char* name;
        std::vector<RepeatedRuns> runs;
        std::int32_t rounds;
        double minutes;
        const char* reason;  // its start; empty: go on
    };
    const Case cases[] = {
        {"steady, but too few runs", series(RunType::single, {4000, 4000}, true), 2, 10, ""},
        {"steady after three", steady, 3, 10,
         "the spread reached the target: 0.1 % (median absolute deviation), at most 1.5 %"},
        {"noisy, time and runs left", noisy, 4, 20, ""},
        {"noisy at the cap of runs", noisy, 6, 20,
         "it reached the cap of 6 runs (the single-core runs' spread is still 4.9 %, the target 1.5 %)"},
        // Four rounds took 48 minutes: a fifth would end at 60.
        {"noisy, the next would pass the hour", noisy, 4, 48.5, "another run would end after the cap of 60 minutes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reason_to_stop(rule, c.runs, c.rounds, c.minutes).substr(0, std::string(c.reason).size()), c.reason)
            << c.name;
        if (*c.reason == '\0') {
            EXPECT_EQ(reason_to_stop(rule, c.runs, c.rounds, c.minutes), "") << c.name;
        }
    }
    // With both types, the wider spread decides.
    std::vector<RepeatedRuns> both = steady;
    both.push_back(series(RunType::multi, {9000, 9900, 8100}, true).front());
    EXPECT_EQ(reason_to_stop(rule, both, 6, 20).rfind("it reached the cap of 6 runs (the multi-core runs' spread", 0), 0u);
    rule.automatic = false;
    EXPECT_EQ(reason_to_stop(rule, noisy, 6, 500), "") << "a planned series runs what was planned";

    // The summary says the rule, the runs done and why it stopped, and its JSON carries them back.
    RepeatSummary summary;
    summary.types = steady;
    summary.rule = rule;
    summary.rule.automatic = true;
    summary.rounds_done = 3;
    summary.stopped_because = reason_to_stop(summary.rule, steady, 3, 10);
    summary.soak_seconds = 30;
    const std::string text = repeat_summary_text(summary);
    EXPECT_NE(text.find("Series: --repeat auto: at least 3 runs, then until the spread is at most 1.5 %, at most 6 "
                        "runs or 60 minutes; 3 runs done, stopped because the spread reached the target"),
              std::string::npos)
        << text;
    const nlohmann::json json = repeat_summary_json(summary);
    EXPECT_EQ(json["rule"]["kind"], "auto");
    EXPECT_EQ(json["runs_planned"], 6);
    EXPECT_EQ(json["runs_done"], 3);
    EXPECT_EQ(json["soak_seconds"], 30.0);
    const std::optional<RepeatSummary> read = read_repeat_summary(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, summary);
    // A summary of an earlier version, which recorded no rule: a planned series of its runs.
    nlohmann::json earlier = json;
    for (const char* key :
         {"rule", "runs_planned", "runs_done", "stopped_because", "soak_seconds", "cooldown_seconds"}) {
        earlier.erase(key);
    }
    const std::optional<RepeatSummary> old = read_repeat_summary(earlier);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->rule.automatic);
    EXPECT_EQ(old->rule.planned_runs, 3);
    EXPECT_EQ(old->rounds_done, 3);
}

}  // namespace
}  // namespace pyrelite
