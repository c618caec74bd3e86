#include "analysis/two_sample_tests.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace pyrelite {

namespace {

// Computed in double throughout: Boost would otherwise work in long double, which ARM64 emulates in
// software, and whose width differs from system to system.
using DoublePolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using Normal = boost::math::normal_distribution<double, DoublePolicy>;
using StudentsT = boost::math::students_t_distribution<double, DoublePolicy>;
using NonCentralT = boost::math::non_central_t_distribution<double, DoublePolicy>;

constexpr double tail = (1.0 - confidence_level) / 2.0;
constexpr double detection_power = 0.8;

// Two values ranked together, each with the set it came from.
struct Ranked {
    std::vector<std::int64_t> doubled_ranks;  // twice the mid-rank of each value: a whole number, ties included
    std::vector<bool> in_first;
    double tie_term = 0.0;  // the sum of t^3 - t over groups of t equal values
};

Ranked rank_together(std::span<const double> first, std::span<const double> second) {
    std::vector<std::pair<double, bool>> all;
    all.reserve(first.size() + second.size());
    for (double v : first) all.emplace_back(v, true);
    for (double v : second) all.emplace_back(v, false);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Ranked r;
    r.doubled_ranks.resize(all.size());
    r.in_first.resize(all.size());
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j + 1 < all.size() && all[j + 1].first == all[i].first) ++j;
        // Positions i to j share the ranks i + 1 to j + 1, whose mean doubled is i + j + 2.
        for (std::size_t p = i; p <= j; ++p) {
            r.doubled_ranks[p] = static_cast<std::int64_t>(i + j + 2);
            r.in_first[p] = all[p].second;
        }
        const auto t = static_cast<double>(j - i + 1);
        r.tie_term += t * t * t - t;
        i = j + 1;
    }
    return r;
}

// How many ways there are of choosing `size` of `doubled_ranks` with each sum: the exact distribution,
// over every split into two sets of the sizes observed, of the rank sum of the smaller set.
std::vector<double> rank_sum_counts(std::span<const std::int64_t> doubled_ranks, std::size_t size) {
    std::vector<std::int64_t> largest(doubled_ranks.begin(), doubled_ranks.end());
    std::sort(largest.rbegin(), largest.rend());
    const auto max_sum =
        static_cast<std::size_t>(std::accumulate(largest.begin(), largest.begin() + size, std::int64_t{0}));
    const std::size_t width = max_sum + 1;
    std::vector<double> ways((size + 1) * width, 0.0);  // ways[k * width + s]: k values chosen, summing to s
    ways[0] = 1.0;
    std::size_t taken = 0;
    for (std::int64_t rank : doubled_ranks) {
        const auto r = static_cast<std::size_t>(rank);
        taken = std::min(taken + 1, size);
        for (std::size_t k = taken; k >= 1; --k) {
            double* to = &ways[k * width];
            const double* from = &ways[(k - 1) * width];
            for (std::size_t s = max_sum; s >= r; --s) {
                to[s] += from[s - r];
                if (s == r) break;
            }
        }
    }
    return {ways.begin() + static_cast<std::ptrdiff_t>(size * width), ways.end()};
}

double exact_p_value(const Ranked& ranked, std::size_t first_size) {
    const std::size_t second_size = ranked.doubled_ranks.size() - first_size;
    const bool first_smaller = first_size <= second_size;
    std::int64_t observed = 0;
    for (std::size_t i = 0; i < ranked.doubled_ranks.size(); ++i) {
        if (ranked.in_first[i] == first_smaller) observed += ranked.doubled_ranks[i];
    }
    const std::vector<double> counts = rank_sum_counts(ranked.doubled_ranks, first_smaller ? first_size : second_size);
    double total = 0.0, lower = 0.0, upper = 0.0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        total += counts[s];
        if (static_cast<std::int64_t>(s) <= observed) lower += counts[s];
        if (static_cast<std::int64_t>(s) >= observed) upper += counts[s];
    }
    return std::min(1.0, 2.0 * std::min(lower, upper) / total);
}

// The normal approximation with the ties' correction and a continuity correction of one half.
double approximate_p_value(double u, double n1, double n2, double tie_term) {
    const double n = n1 + n2;
    const double variance = n1 * n2 / 12.0 * ((n + 1.0) - tie_term / (n * (n - 1.0)));
    if (!(variance > 0.0)) return 1.0;  // every value equal
    const double larger_u = std::max(u, n1 * n2 - u);
    const double z = (larger_u - n1 * n2 / 2.0 - 0.5) / std::sqrt(variance);
    const double p = 2.0 * boost::math::cdf(boost::math::complement(Normal(), z));
    return std::clamp(p, 0.0, 1.0);
}

// How many of the pairwise differences a[i] - b[j] (a and b sorted) are at most t. A difference
// computed in floating point still grows with a[i] and falls with b[j], so two pointers count them.
std::uint64_t differences_at_most(const std::vector<double>& a, const std::vector<double>& b, double t) {
    std::uint64_t count = 0;
    std::size_t j = 0;
    for (double x : a) {
        while (j < b.size() && x - b[j] > t) ++j;
        count += b.size() - j;
    }
    return count;
}

// Doubles in the order of signed 64-bit integers, so that a bisection can step through every double.
std::int64_t ordered_key(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}
double from_ordered_key(std::int64_t key) {
    return std::bit_cast<double>(key < 0 ? std::numeric_limits<std::int64_t>::min() - key : key);
}

// The k-th lowest (from 1) of the differences a[i] - b[j]: the least double at which k of them are
// reached. Without listing the n * m differences, which a large fleet's sets would make millions.
double kth_difference(const std::vector<double>& a, const std::vector<double>& b, std::uint64_t k) {
    std::int64_t low = ordered_key(a.front() - b.back()), high = ordered_key(a.back() - b.front());
    while (low < high) {
        const std::int64_t middle =
            low + static_cast<std::int64_t>((static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low)) / 2);
        if (differences_at_most(a, b, from_ordered_key(middle)) >= k) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return from_ordered_key(low);
}

// The k of the shift's interval: the largest with P(U <= k - 1) <= 2.5 % when the sets do not differ.
// 0 when even the extremes are not 95 % sure.
std::uint64_t shift_interval_rank(std::size_t n1, std::size_t n2) {
    const std::size_t n = n1 + n2;
    if (n <= mann_whitney_exact_limit) {
        std::vector<std::int64_t> doubled(n);
        for (std::size_t i = 0; i < n; ++i) doubled[i] = 2 * static_cast<std::int64_t>(i + 1);
        const std::size_t smaller = std::min(n1, n2);
        const std::vector<double> counts = rank_sum_counts(doubled, smaller);
        const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
        // The smallest rank sum, doubled, is smaller * (smaller + 1): U = 0 there.
        const std::size_t lowest = smaller * (smaller + 1);
        std::uint64_t k = 0;
        double below = 0.0;
        for (std::size_t s = lowest; s < counts.size(); s += 2) {
            below += counts[s];
            if (below / total > tail) break;
            ++k;
        }
        return k;
    }
    const double product = static_cast<double>(n1) * static_cast<double>(n2);
    const double z = boost::math::quantile(boost::math::complement(Normal(), tail));
    const double k = std::floor(product / 2.0 - z * std::sqrt(product * (static_cast<double>(n) + 1.0) / 12.0));
    return k < 1.0 ? 0 : static_cast<std::uint64_t>(k);
}

double mean_of(std::span<const double> values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double sample_variance(std::span<const double> values, double mean) {
    double sum = 0.0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return sum / static_cast<double>(values.size() - 1);
}

}  // namespace

MannWhitney mann_whitney(std::span<const double> first, std::span<const double> second) {
    const Ranked ranked = rank_together(first, second);
    std::int64_t first_doubled_sum = 0;
    for (std::size_t i = 0; i < ranked.doubled_ranks.size(); ++i) {
        if (ranked.in_first[i]) first_doubled_sum += ranked.doubled_ranks[i];
    }
    const auto n1 = static_cast<double>(first.size()), n2 = static_cast<double>(second.size());
    MannWhitney test;
    test.u = static_cast<double>(first_doubled_sum) / 2.0 - n1 * (n1 + 1.0) / 2.0;
    test.exact = first.size() + second.size() <= mann_whitney_exact_limit;
    test.p_value =
        test.exact ? exact_p_value(ranked, first.size()) : approximate_p_value(test.u, n1, n2, ranked.tie_term);
    return test;
}

std::optional<Interval> shift_interval(std::span<const double> first, std::span<const double> second) {
    if (first.empty() || second.empty()) return std::nullopt;
    const std::uint64_t k = shift_interval_rank(first.size(), second.size());
    if (k == 0) return std::nullopt;
    std::vector<double> a(first.begin(), first.end()), b(second.begin(), second.end());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const std::uint64_t pairs = static_cast<std::uint64_t>(a.size()) * b.size();
    return Interval{kth_difference(a, b, k), kth_difference(a, b, pairs - k + 1)};
}

std::optional<WelchTest> welch_t_test(std::span<const double> first, std::span<const double> second) {
    if (first.size() < 2 || second.size() < 2) return std::nullopt;
    const auto n1 = static_cast<double>(first.size()), n2 = static_cast<double>(second.size());
    const double mean1 = mean_of(first), mean2 = mean_of(second);
    const double share1 = sample_variance(first, mean1) / n1, share2 = sample_variance(second, mean2) / n2;
    const double squared_error = share1 + share2;
    WelchTest test;
    test.difference = mean1 - mean2;
    if (!(squared_error > 0.0)) {
        // Neither set varies: the difference is what it is, for certain.
        test.degrees_of_freedom = n1 + n2 - 2.0;
        test.t = test.difference == 0.0 ? 0.0 : std::copysign(std::numeric_limits<double>::infinity(), test.difference);
        test.p_value = test.difference == 0.0 ? 1.0 : 0.0;
        test.interval = {test.difference, test.difference};
        return test;
    }
    const double standard_error = std::sqrt(squared_error);
    test.degrees_of_freedom =
        squared_error * squared_error / (share1 * share1 / (n1 - 1.0) + share2 * share2 / (n2 - 1.0));
    test.t = test.difference / standard_error;
    const StudentsT t_distribution(test.degrees_of_freedom);
    test.p_value = std::min(1.0, 2.0 * boost::math::cdf(boost::math::complement(t_distribution, std::fabs(test.t))));
    const double reach = boost::math::quantile(boost::math::complement(t_distribution, tail)) * standard_error;
    test.interval = {test.difference - reach, test.difference + reach};
    return test;
}

std::optional<double> detectable_difference(std::size_t count, double standard_deviation) {
    if (count < 2) return std::nullopt;
    if (!(standard_deviation > 0.0)) return 0.0;
    const double n = static_cast<double>(count);
    const double degrees = 2.0 * n - 2.0;
    const double critical =
        boost::math::quantile(boost::math::complement(StudentsT(degrees), tail));
    // The chance that the test finds a true difference whose t is `centre`: either tail of the
    // non-central t distribution beyond the critical value.
    const auto power = [&](double centre) {
        const NonCentralT shifted(degrees, centre);
        return boost::math::cdf(boost::math::complement(shifted, critical)) + boost::math::cdf(shifted, -critical);
    };
    double low = 0.0, high = 1.0;
    while (power(high) < detection_power) high *= 2.0;
    for (int i = 0; i < 100 && high - low > 1e-12 * high; ++i) {
        const double middle = (low + high) / 2.0;
        (power(middle) < detection_power ? low : high) = middle;
    }
    return high * standard_deviation * std::sqrt(2.0 / n);
}

}  // namespace pyrelite
