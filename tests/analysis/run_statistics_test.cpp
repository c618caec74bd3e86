#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "analysis/run_statistics.h"

namespace pyrelite {
namespace {

TEST(RunStatistics, TableOfScoreLists) {
    struct Case {
        std::vector<double> scores;
        double median, minimum, maximum, relative_mad, relative_range;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {{100}, 100, 100, 100, 0, 0},
        {{104, 100}, 102, 100, 104, 2.0 / 102, 4.0 / 102},
        // Unsorted, even count: the median is the mean of the middle two, and so is the MAD.
        {{103, 98, 100, 101}, 100.5, 98, 103, 1.5 / 100.5, 5.0 / 100.5},
        // One odd run moves the range but hardly the median absolute deviation.
        {{98, 150, 100, 103, 101}, 101, 98, 150, 2.0 / 101, 52.0 / 101},
        {{250, 250, 250}, 250, 250, 250, 0, 0},
        // A median of 0: relative figures are 0 when all agree and infinite when they do not.
        {{0, 0}, 0, 0, 0, 0, 0},
        {{0, 0, 5}, 0, 0, 5, 0, inf},
    };
    for (const Case& c : cases) {
        const RunStatistics s = run_statistics(c.scores);
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        EXPECT_EQ(s.count, c.scores.size());
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
        EXPECT_DOUBLE_EQ(s.relative_mad, c.relative_mad);
        EXPECT_DOUBLE_EQ(s.relative_range, c.relative_range);
    }
    EXPECT_EQ(run_statistics({}).count, 0u);
}

TEST(MedianInterval, RanksAgainstPublishedTables) {
    // Campbell and Gardner, "Calculating confidence intervals for some non-parametric analyses", BMJ
    // 296 (1988) 1454, table 1: the ranks of the 95 % interval of a median for n = 6 to 20. The larger
    // n from R 4.2.2: k = qbinom(0.025, n, 0.5), one less when pbinom(k, n, 0.5) exceeds 0.025; ranks
    // k + 1 and n - k.
    const std::pair<std::size_t, IntervalRanks> table[] = {
        {6, {1, 6}},    {7, {1, 7}},    {8, {1, 8}},     {9, {2, 8}},        {10, {2, 9}},
        {11, {2, 10}},  {12, {3, 10}},  {13, {3, 11}},   {14, {3, 12}},      {15, {4, 12}},
        {16, {4, 13}},  {17, {5, 13}},  {18, {5, 14}},   {19, {5, 15}},      {20, {6, 15}},
        {30, {10, 21}}, {50, {18, 33}}, {100, {40, 61}}, {1000, {469, 532}}, {10000, {4902, 5099}},
    };
    for (const auto& [count, ranks] : table) {
        SCOPED_TRACE(count);
        const std::optional<IntervalRanks> found = median_interval_ranks(count);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, ranks);
    }
    // Of five runs even the extremes hold the median only 15 times in 16.
    for (std::size_t count = 0; count < least_runs_for_median_interval; ++count) {
        EXPECT_FALSE(median_interval_ranks(count)) << count;
    }
}

TEST(MedianInterval, InTheStatisticsAndTheirText) {
    const std::vector<double> ten{310, 298, 305, 301, 312, 299, 303, 307, 302, 300};
    const RunStatistics s = run_statistics(ten);
    ASSERT_TRUE(s.median_interval);
    EXPECT_EQ(*s.median_interval, (Interval{299, 310}));  // the 2nd and the 9th of ten sorted
    EXPECT_EQ(median_certainty_text(s, "%.0f"), "95 % CI 299 to 310");
    const RunStatistics few = run_statistics(std::vector<double>{2.5, 2.25, 2.75});
    EXPECT_FALSE(few.median_interval);
    EXPECT_EQ(median_certainty_text(few, "%.2f s"), "range 2.25 s to 2.75 s (a 95 % CI needs 6 runs)");
}

TEST(RunStatistics, PercentText) {
    EXPECT_EQ(percent_text(0.034), "3.4 %");
    EXPECT_EQ(percent_text(0.0), "0.0 %");
    EXPECT_EQ(percent_text(INFINITY), "infinite");
}

}  // namespace
}  // namespace pyrelite
