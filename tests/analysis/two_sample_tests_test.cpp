// The tests of two sets against values computed by independent tools: SciPy 1.10.1 (Debian 12's
// python3-scipy) and R 4.2.2 (Debian 12's r-base-core), each call named beside its figures.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/two_sample_tests.h"

namespace pyrelite {
namespace {

const std::vector<double> five{19.1, 20.3, 18.7, 21.5, 19.9};
const std::vector<double> six{22.4, 20.8, 23.1, 21.9, 22.7, 24.0};
const std::vector<double> seven{101.2, 99.8, 100.5, 102.0, 98.9, 100.1, 101.7};
const std::vector<double> eight{100.9, 102.5, 103.1, 101.8, 102.2, 104.0, 99.5, 103.6};

// Scores of two fleets large enough for the normal approximation (130 runs in all).
const std::vector<double> fleet_a{300, 303, 298, 292, 296, 291, 301, 312, 296, 294, 304, 303, 301, 292, 300,
                                  306, 288, 296, 283, 288, 283, 298, 289, 302, 301, 298, 277, 295, 300, 301,
                                  286, 296, 291, 293, 310, 293, 300, 308, 295, 299, 301, 301, 289, 301, 312,
                                  286, 308, 301, 294, 318, 307, 289, 301, 305, 298, 306, 299, 306, 313, 294};
const std::vector<double> fleet_b{307, 301, 306, 294, 300, 303, 313, 315, 293, 298, 311, 287, 301, 304,
                                  316, 311, 302, 302, 303, 319, 301, 302, 308, 304, 303, 295, 305, 301,
                                  315, 311, 305, 311, 302, 314, 305, 310, 293, 308, 290, 287, 302, 297,
                                  306, 325, 298, 299, 307, 309, 303, 303, 311, 310, 296, 304, 305, 296,
                                  307, 297, 314, 307, 306, 300, 304, 287, 295, 308, 286, 313, 289, 312};

TEST(MannWhitney, AgainstSciPy) {
    struct Case {
        const char* call;
        std::vector<double> first, second;
        double u, p;
        bool exact;
    };
    const Case cases[] = {
        // scipy.stats.mannwhitneyu(x, y, alternative='two-sided', method='exact')
        {"exact, fully apart", {1, 2, 3, 4}, {5, 6, 7, 8}, 0, 0.028571428571428571, true},
        {"exact, 5 and 6", five, six, 1, 0.008658008658008658, true},
        {"exact, 7 and 8", seven, eight, 10, 0.040093240093240091, true},
        // Ties: the exact permutation distribution of the rank sum, as scipy.stats.permutation_test(
        // (x, y), rank sum of x, permutation_type='independent', n_resamples=np.inf) enumerates it.
        // (Its normal approximation, method='asymptotic', gives 0.0606.)
        {"exact with ties", {100, 101, 101, 103}, {101, 104, 105, 105, 106}, 2, 0.063492063492063489, true},
        // method='asymptotic' (ties corrected, continuity corrected); R's wilcox.test agrees.
        {"normal approximation", fleet_a, fleet_b, 1276, 0.00011816927968136695, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const MannWhitney test = mann_whitney(c.first, c.second);
        EXPECT_DOUBLE_EQ(test.u, c.u);
        EXPECT_NEAR(test.p_value, c.p, 1e-12 * c.p);
        EXPECT_EQ(test.exact, c.exact);
        // The other way round: the same p-value, U counted from the other side.
        const MannWhitney swapped = mann_whitney(c.second, c.first);
        EXPECT_DOUBLE_EQ(swapped.u, static_cast<double>(c.first.size() * c.second.size()) - c.u);
        EXPECT_NEAR(swapped.p_value, c.p, 1e-12 * c.p);
    }
}

TEST(MannWhitney, SetsThatDoNotDifferAndSetsAllEqual) {
    // Interleaved sets: U is half the pairs and the p-value 1, exact and approximate alike.
    EXPECT_DOUBLE_EQ(mann_whitney(std::vector<double>{1, 4, 5, 8}, std::vector<double>{2, 3, 6, 7}).p_value, 1.0);
    // 120 values, a b b a a b b a ...: as far from a shift as sets get, through the approximation.
    std::vector<double> many_a, many_b;
    for (int i = 0; i < 120; ++i) (i % 4 == 0 || i % 4 == 3 ? many_a : many_b).push_back(i);
    const MannWhitney interleaved = mann_whitney(many_a, many_b);
    EXPECT_FALSE(interleaved.exact);
    EXPECT_DOUBLE_EQ(interleaved.u, 60.0 * 60.0 / 2.0);
    EXPECT_DOUBLE_EQ(interleaved.p_value, 1.0);
    // Every value tied: no evidence either way.
    const std::vector<double> same(60, 300.0);
    EXPECT_DOUBLE_EQ(mann_whitney(same, same).p_value, 1.0);
    EXPECT_DOUBLE_EQ(mann_whitney(std::vector<double>(4, 7.0), std::vector<double>(5, 7.0)).p_value, 1.0);
}

TEST(ShiftInterval, AgainstR) {
    // wilcox.test(x, y, conf.int = TRUE, exact = TRUE)$conf.int: an interval of x - y.
    const std::optional<Interval> apart =
        shift_interval(std::vector<double>{1, 2, 3, 4}, std::vector<double>{5, 6, 7, 8});
    ASSERT_TRUE(apart);
    EXPECT_DOUBLE_EQ(apart->lower, -7);
    EXPECT_DOUBLE_EQ(apart->upper, -1);
    const std::optional<Interval> five_six = shift_interval(five, six);
    ASSERT_TRUE(five_six);
    EXPECT_DOUBLE_EQ(five_six->lower, -4.1000000000000014);
    EXPECT_DOUBLE_EQ(five_six->upper, -0.89999999999999858);
    const std::optional<Interval> seven_eight = shift_interval(seven, eight);
    ASSERT_TRUE(seven_eight);
    EXPECT_DOUBLE_EQ(seven_eight->lower, -3.2999999999999972);
    EXPECT_DOUBLE_EQ(seven_eight->upper, -0.099999999999994316);
    // Large sets: wilcox.test(b, a, conf.int = TRUE, exact = FALSE) finds its ends by root finding,
    // 2.99993 and 8.00006, the pairwise differences 3 and 8 to within its tolerance.
    const std::optional<Interval> fleets = shift_interval(fleet_b, fleet_a);
    ASSERT_TRUE(fleets);
    EXPECT_NEAR(fleets->lower, 2.9999324341685845, 1e-3);
    EXPECT_NEAR(fleets->upper, 8.0000570547986563, 1e-3);
}

TEST(ShiftInterval, NoneWhereEvenTheExtremesAreNot95PercentSure) {
    // 3 and 3: the extremes hold the shift 90 % of the time; 4 and 3: 94.3 %; 4 and 4: 97.1 %.
    EXPECT_FALSE(shift_interval(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}));
    EXPECT_FALSE(shift_interval(std::vector<double>{1, 2, 3, 4}, std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(shift_interval(std::vector<double>{1, 2, 3, 4}, std::vector<double>{4, 5, 6, 7}));
}

TEST(WelchTTest, AgainstR) {
    struct Case {
        const char* call;
        std::vector<double> first, second;
        double t, df, p, lower, upper;
    };
    // t.test(x, y, var.equal = FALSE): statistic, parameter, p.value, conf.int. SciPy's
    // ttest_ind(x, y, equal_var=False) gives the same t and p.
    const Case cases[] = {
        {"15 and 15",
         {27.5, 21.0, 19.0, 23.6, 17.0, 17.9, 16.9, 20.1, 21.9, 22.6, 23.1, 19.6, 19.0, 21.7, 21.4},
         {27.1, 22.0, 20.8, 23.4, 23.4, 23.5, 25.8, 22.0, 24.8, 20.2, 21.9, 22.1, 22.9, 20.5, 24.4},
         -2.455356398286006,
         24.988529290231416,
         0.021378001462866985,
         -3.9840962671409286,
         -0.34923706619240674},
        {"2 and 3 scores",
         {412, 398},
         {371, 380, 366},
         4.0277751889812565,
         1.7022607665088891,
         0.073292070533701209,
         -8.7834989943142414,
         74.116832327647614},
        {"3 and 3",
         {1.02, 0.98, 1.05},
         {1.10, 1.12, 1.07},
         -3.2071349029490923,
         3.6254335260115615,
         0.037574775903003177,
         -0.15217199721378938,
         -0.0078280027862107481},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::optional<WelchTest> test = welch_t_test(c.first, c.second);
        ASSERT_TRUE(test);
        EXPECT_NEAR(test->t, c.t, 1e-12);
        EXPECT_NEAR(test->degrees_of_freedom, c.df, 1e-10);
        EXPECT_NEAR(test->p_value, c.p, 1e-10 * c.p);
        EXPECT_NEAR(test->interval.lower, c.lower, 1e-9);
        EXPECT_NEAR(test->interval.upper, c.upper, 1e-9);
    }
}

TEST(WelchTTest, EdgesOfWhatItCanJudge) {
    EXPECT_FALSE(welch_t_test(std::vector<double>{300}, std::vector<double>{310, 320}));
    // Neither set varies: equal means do not differ at all, unequal ones for certain.
    const std::optional<WelchTest> equal = welch_t_test(std::vector<double>{5, 5}, std::vector<double>{5, 5, 5});
    ASSERT_TRUE(equal);
    EXPECT_DOUBLE_EQ(equal->p_value, 1.0);
    const std::optional<WelchTest> apart = welch_t_test(std::vector<double>{5, 5}, std::vector<double>{6, 6});
    ASSERT_TRUE(apart);
    EXPECT_DOUBLE_EQ(apart->p_value, 0.0);
    EXPECT_DOUBLE_EQ(apart->interval.lower, -1.0);
    EXPECT_DOUBLE_EQ(apart->interval.upper, -1.0);
}

TEST(DetectableDifference, AgainstR) {
    // power.t.test(n = n, sd = 1, power = 0.8, strict = TRUE, tol = 1e-12)$delta: both tails of the
    // non-central t (its default tolerance stops its root finder 5e-6 short).
    const std::pair<std::size_t, double> published[] = {
        {2, 5.6534892661922829}, {3, 3.0708922663600879}, {5, 2.0244393393841871}, {10, 1.3249473925786537}};
    for (const auto& [n, delta] : published) {
        SCOPED_TRACE(n);
        const std::optional<double> found = detectable_difference(n, 1.0);
        ASSERT_TRUE(found);
        EXPECT_NEAR(*found, delta, 1e-9);
        EXPECT_NEAR(*detectable_difference(n, 0.02), 0.02 * delta, 1e-10);  // in units of the deviation
    }
    EXPECT_FALSE(detectable_difference(1, 1.0));
    EXPECT_DOUBLE_EQ(*detectable_difference(4, 0.0), 0.0);
}

}  // namespace
}  // namespace pyrelite
