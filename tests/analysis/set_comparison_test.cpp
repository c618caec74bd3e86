#include <gtest/gtest.h>

#include <vector>

#include "analysis/set_comparison.h"

namespace pyrelite {
namespace {

const std::vector<double> quiet{300, 302, 298, 301, 303, 299};

std::vector<double> scaled(const std::vector<double>& values, double factor) {
    std::vector<double> out;
    for (double v : values) out.push_back(v * factor);
    return out;
}

TEST(SetComparison, SeriesWithKnownAnswers) {
    // The same runs on both sides: no change, and an interval well inside the margin.
    const SetComparison same = compare_sets(quiet, quiet, MeasuredBy::score);
    EXPECT_EQ(same.test, SetTest::mann_whitney);
    EXPECT_DOUBLE_EQ(same.change, 0.0);
    EXPECT_DOUBLE_EQ(*same.p_value, 1.0);
    EXPECT_EQ(same.verdict, SetVerdict::same_within_margin);
    EXPECT_EQ(verdict_text(same), "the same within \u00b12 %");

    // Every run 10 % faster: found, with an interval around 10 % that leaves out no change.
    const SetComparison faster = compare_sets(quiet, scaled(quiet, 1.1), MeasuredBy::score);
    EXPECT_EQ(faster.verdict, SetVerdict::faster);
    EXPECT_NEAR(faster.change, 0.10, 1e-12);
    ASSERT_TRUE(faster.change_interval);
    EXPECT_GT(faster.change_interval->lower, 0.0);
    EXPECT_LE(faster.change_interval->lower, 0.10 + 1e-12);
    EXPECT_GE(faster.change_interval->upper, 0.10 - 1e-12);
    EXPECT_LT(*faster.p_value, significance_level);
    EXPECT_EQ(verdict_text(faster).substr(0, 29), "B is faster by 10.0 % (95 % C");

    // The same by times: B's runs take 10 % less time, so B is 11.1 % faster; the other way round slower.
    const SetComparison by_time = compare_sets(scaled(quiet, 0.01), scaled(quiet, 0.009), MeasuredBy::time);
    EXPECT_EQ(by_time.verdict, SetVerdict::faster);
    EXPECT_NEAR(by_time.change, 1.0 / 0.9 - 1.0, 1e-12);
    const SetComparison slower = compare_sets(scaled(quiet, 0.009), scaled(quiet, 0.01), MeasuredBy::time);
    EXPECT_EQ(slower.verdict, SetVerdict::slower);
    EXPECT_EQ(verdict_text(slower).substr(0, 21), "B is slower by 10.0 %");

    // Two noisy sets that overlap: nothing can be told, and the verdict says how little was seen.
    const std::vector<double> noisy_a{280, 310, 295, 330, 300}, noisy_b{290, 320, 285, 315, 305};
    const SetComparison overlap = compare_sets(noisy_a, noisy_b, MeasuredBy::score);
    EXPECT_EQ(overlap.verdict, SetVerdict::no_significant_difference);
    EXPECT_GT(*overlap.p_value, 0.5);
    EXPECT_EQ(verdict_text(overlap),
              "no significant difference (" + p_value_text(*overlap.p_value) + ", 5 and 5 runs)");
}

TEST(SetComparison, FewRunsUseWelchAndTooFewSayItPlainly) {
    // Three a side: ranks cannot reach 95 %, so Welch's test judges (here: a 4 % difference, noisy).
    const SetComparison three =
        compare_sets(std::vector<double>{300, 310, 290}, std::vector<double>{312, 300, 322}, MeasuredBy::score);
    EXPECT_EQ(three.test, SetTest::welch);
    EXPECT_EQ(three.verdict, SetVerdict::no_significant_difference);
    EXPECT_NE(verdict_text(three).find(", 3 and 3 runs)"), std::string::npos);

    const SetComparison one =
        compare_sets(std::vector<double>{300}, std::vector<double>{250, 251, 252}, MeasuredBy::score);
    EXPECT_EQ(one.verdict, SetVerdict::too_few_runs);
    EXPECT_FALSE(one.p_value);
    EXPECT_NEAR(one.change, 251.0 / 300.0 - 1.0, 1e-12);  // the medians still compare
    EXPECT_EQ(verdict_text(one), "too few runs to tell (1 and 3 runs; a test needs 2 or more on each side)");
}

TEST(SetComparison, TheMarginDecidesWhatIsTheSame) {
    // A steady 1 % gain: the same within the default 2 %, a gain when the margin is half a percent.
    const std::vector<double> a{1000, 1001, 1002, 1000, 1001, 1002, 1000, 1001};
    const std::vector<double> b = scaled(a, 1.01);
    EXPECT_EQ(compare_sets(a, b, MeasuredBy::score).verdict, SetVerdict::same_within_margin);
    const SetComparison strict = compare_sets(a, b, MeasuredBy::score, 0.5);
    EXPECT_EQ(strict.verdict, SetVerdict::faster);
    EXPECT_EQ(verdict_text(compare_sets(a, b, MeasuredBy::score, 0.5)).substr(0, 20), "B is faster by 1.0 %");
}

TEST(SetComparison, PValueText) {
    EXPECT_EQ(p_value_text(0.41), "p = 0.41");
    EXPECT_EQ(p_value_text(0.0286), "p = 0.029");
    EXPECT_EQ(p_value_text(1.0), "p = 1");
    EXPECT_EQ(p_value_text(0.0004), "p < 0.001");
}

TEST(DetectableChange, FromTheSeriesSpread) {
    RunStatistics five;
    five.count = 5;
    five.relative_mad = 0.01;
    // R: power.t.test(n = 5, sd = 1.4826 * 0.01, power = 0.8, strict = TRUE)$delta = 0.0300144, a
    // difference of logarithms: exp(0.030014) - 1 = 3.05 %.
    EXPECT_NEAR(*detectable_change(five, 0.0), 0.030469, 1e-5);
    EXPECT_EQ(detectable_change_text(five, 0.0),
              "With 5 runs spreading 1.0 % (median absolute deviation), a change of 3.0 % or more would stand out "
              "from the noise against another series of 5 (95 % sure, 4 times in 5).");
    // Identical scores do not make a series exact: the step of a whole-number score remains.
    RunStatistics steady = five;
    steady.relative_mad = 0.0;
    EXPECT_GT(*detectable_change(steady, 1.0 / (345 * 3.4641016)), 0.001);
    RunStatistics one;
    one.count = 1;
    EXPECT_FALSE(detectable_change(one, 0.0));
    EXPECT_NE(detectable_change_text(one, 0.0).find("One run tells nothing"), std::string::npos);
}

}  // namespace
}  // namespace pyrelite
