#include <gtest/gtest.h>

#include <cmath>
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

TEST(RunStatistics, PercentText) {
    EXPECT_EQ(percent_text(0.034), "3.4 %");
    EXPECT_EQ(percent_text(0.0), "0.0 %");
    EXPECT_EQ(percent_text(INFINITY), "infinite");
}

}  // namespace
}  // namespace pyrelite
