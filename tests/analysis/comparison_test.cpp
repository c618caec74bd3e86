#include "analysis/comparison.h"

#include <gtest/gtest.h>

#include "analysis/run_statistics.h"

namespace pyrelite {
namespace {

TEST(CompetitionRanks, EqualFiguresShareARankAndTheNextCountsThemAll) {
    const struct {
        std::vector<double> figures;
        std::vector<std::int32_t> ranks;
    } cases[] = {
        {{}, {}},
        {{500}, {1}},
        {{500, 400, 400, 300}, {1, 2, 2, 4}},
        {{7, 7, 7}, {1, 1, 1}},
        {{9, 8, 8, 8, 1, 1}, {1, 2, 2, 2, 5, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(competition_ranks(c.figures), c.ranks);
}

// The same median and deviation wherever the figures come from: a series' summary and a fleet's groups.
TEST(Median, OfAnOddCountTheMiddleOfAnEvenTheMeanOfTheTwo) {
    EXPECT_EQ(median_of({}), 0.0);
    EXPECT_EQ(median_of({3, 1, 2}), 2.0);
    EXPECT_EQ(median_of({4, 1, 3, 2}), 2.5);
    const std::vector<double> values = {10, 12, 11, 50, 9};
    EXPECT_EQ(median_absolute_deviation(values, median_of(values)), 1.0);
}

}  // namespace
}  // namespace pyrelite
