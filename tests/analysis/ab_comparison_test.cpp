/*
 * Checks that compare_ab pairs runs of the same work from two sets, and that it keeps odd runs and
 * explains them instead of dropping them. Two builders make the runs; each test fills sets A and
 * B, passes them to compare_ab with an optional run type as filter, and reads back the rows, the
 * work found on one side only and the runs set apart. Row counts are asserted before a row is
 * indexed, since a failed ASSERT_EQ leaves the test at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/ab_comparison.h"
#include "bench/standard_image.h"

namespace pyrelite {
namespace {

// 120000 divided by this time is score + 0.5, so dropping the fraction gives the score back with
// room for rounding on either side. The type follows from the thread count, so a test that needs
// another type must set it afterwards.
FoundRun standard_run(int score, const std::string& source, int threads = 8) {
    FoundRun r;
    r.result.type = run_type_for(threads);
    r.result.threads = threads;
    r.result.score = score;
    r.result.time_seconds = 120000.0 / (score + 0.5);
    r.result.version = "1.3.0";
    r.result.verified = true;
    r.result.system.computer_name = "bench";
    r.source = source;
    return r;
}

// No score is set, which leaves the time to compare by. The digest is part of what makes two
// custom runs the same work, and its first eight digits appear in the work's name.
FoundRun custom_run(double seconds, const std::string& source, const std::string& digest = std::string(64, 'a')) {
    FoundRun r;
    r.result.type = RunType::multi;
    r.result.threads = 8;
    r.result.time_seconds = seconds;
    r.result.version = "1.3.0";
    r.result.config = BenchmarkConfig{16, 50, 32, 8, 320, 180};
    r.result.tiles_rendered = 60;
    r.result.sha256 = digest;
    r.result.custom = true;
    r.result.system.computer_name = "bench";
    r.not_ranked_because = custom_configuration_reason;
    r.source = source;
    return r;
}

TEST(AbComparison, EachWorkIsComparedWithTheSameWorkOnly) {
    // The standard scores have medians 502 in A and 552 in B, a gain of about 10 %. The custom
    // times are equal on both sides, 2.00 to 2.04 s, so that row must show no change.
    std::vector<FoundRun> a, b;
    for (int i = 0; i < 5; ++i) {
        a.push_back(standard_run(500 + i, "a.jsonl:" + std::to_string(i + 1)));
        b.push_back(standard_run(550 + i, "b.jsonl:" + std::to_string(i + 1)));
        a.push_back(custom_run(2.0 + 0.01 * i, "a.jsonl:c" + std::to_string(i)));
        b.push_back(custom_run(2.0 + 0.01 * i, "b.jsonl:c" + std::to_string(i)));
    }
    // Another image (another digest) in B alone, a single-core run in A alone, and a wrong image.
    b.push_back(custom_run(1.0, "b.jsonl:other", std::string(64, 'b')));
    a.push_back(standard_run(90, "a.jsonl:single", 1));
    // Were this run counted, B's median would fall from 552 to 551.5 and the change expected below
    // would no longer match.
    FoundRun wrong = standard_run(520, "b.jsonl:wrong");
    wrong.result.verified = false;
    wrong.not_ranked_because = "its image differs from the reference";
    b.push_back(wrong);

    const AbComparison ab = compare_ab(a, b, std::nullopt);
    ASSERT_EQ(ab.rows.size(), 2u);
    EXPECT_EQ(ab.rows[0].work, "the standard benchmark") << "the standard benchmark first";
    EXPECT_EQ(ab.rows[0].comparison.by, MeasuredBy::score);
    EXPECT_EQ(ab.rows[0].comparison.verdict, SetVerdict::faster);
    EXPECT_NEAR(ab.rows[0].comparison.change, 552.0 / 502.0 - 1.0, 1e-12);
    EXPECT_EQ(ab.rows[1].work, "a custom image: 320 x 180, 16 samples, depth 50, image aaaaaaaa");
    EXPECT_EQ(ab.rows[1].comparison.by, MeasuredBy::time);
    EXPECT_EQ(ab.rows[1].comparison.verdict, SetVerdict::same_within_margin);
    ASSERT_EQ(ab.only_in_a.size(), 1u);
    EXPECT_EQ(ab.only_in_a[0].type, RunType::single);
    ASSERT_EQ(ab.only_in_b.size(), 1u);
    EXPECT_EQ(ab.only_in_b[0].work, "a custom image: 320 x 180, 16 samples, depth 50, image bbbbbbbb");
    ASSERT_EQ(ab.set_apart.size(), 1u);
    EXPECT_EQ(ab.set_apart[0].set, 'B');
    EXPECT_EQ(ab.set_apart[0].reason, "its image differs from the reference");

    // The custom runs are multi-core too, so the filter leaves just A's one single-core run, with
    // nothing in B to pair it with.
    const AbComparison single = compare_ab(a, b, RunType::single);
    EXPECT_TRUE(single.rows.empty());
    EXPECT_EQ(single.only_in_a.size(), 1u);
    EXPECT_TRUE(single.set_apart.empty()) << "the wrong image was a multi-core run";
}

TEST(AbComparison, AnOutlierIsKeptAndExplainedByWhatItsLineRecorded) {
    std::vector<FoundRun> a;
    // With the three odd runs added below, A's median is 500 and its median absolute deviation 1,
    // so 420, 380 and 600 lie at least 80 deviations out.
    for (int i = 0; i < 6; ++i) a.push_back(standard_run(500 + i % 2, "a.jsonl:" + std::to_string(i + 1)));
    FoundRun stolen = standard_run(420, "a.jsonl:steal");
    stolen.result.environment.steal_share = 0.12;
    a.push_back(stolen);
    FoundRun fewer = standard_run(380, "a.jsonl:fewer", 6);
    fewer.result.type = RunType::multi;  // still a multi-core run, on fewer workers
    a.push_back(fewer);
    FoundRun unexplained = standard_run(600, "a.jsonl:odd");
    a.push_back(unexplained);
    std::vector<FoundRun> b;
    for (int i = 0; i < 6; ++i) b.push_back(standard_run(500 + i % 2, "b.jsonl:" + std::to_string(i + 1)));

    const AbComparison ab = compare_ab(a, b, std::nullopt);
    ASSERT_EQ(ab.rows.size(), 1u);
    const AbRow& row = ab.rows[0];
    EXPECT_EQ(row.a.size(), 9u) << "no run is dropped";
    EXPECT_EQ(row.comparison.a.count, 9u);
    std::vector<std::string> explanations;
    for (const AbRun& r : row.a) {
        if (r.outlier) explanations.push_back(r.source + ": " + r.explanation);
    }
    // The comparison is sensitive to order: the outliers must come in the order they were added,
    // which is not the order of their scores.
    EXPECT_EQ(explanations,
              (std::vector<std::string>{
                  "a.jsonl:steal: STEAL: the hypervisor gave 12.0 % of the processor time to other guests",
                  "a.jsonl:fewer: ran 6 workers where most of its set ran 8",
                  "a.jsonl:odd: nothing its line recorded explains it"}));
    for (const AbRun& r : row.b) EXPECT_FALSE(r.outlier) << "scores a point apart are alike: " << r.source;
}

}  // namespace
}  // namespace pyrelite
