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
        const std::string text = repeat_summary_text(series(RunType::multi, c.scores, true), false);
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
    const std::string text = repeat_summary_text(runs, true);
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

}  // namespace
}  // namespace pyrelite
