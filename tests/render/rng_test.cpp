/*
 * Pins the random stream down to the bit: the generator's raw outputs, how two of them become a
 * double, and the order in which vectors and directions use those doubles. Most tests run a second
 * generator from the same seed and rebuild the result by hand. They then compare one further
 * output, so a helper that drew too much or too little is caught as well.
 */
#include "render/rng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace pyrelite {
namespace {

TEST(Rng, MatchesTheMersenneTwisterCheckValue) {
    // The C++ standard gives this 10000th output for a default-seeded `std::mt19937`, whose seed
    // is 5489.
    Rng rng(5489);
    std::uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = rng.next_u32();
    EXPECT_EQ(value, 4123659995u);
}

TEST(Rng, SameSeedSameStreamOnAnyThread) {
    std::vector<std::uint32_t> here, there;
    Rng a(1234);
    for (int i = 0; i < 2000; ++i) here.push_back(a.next_u32());
    // The thread is joined at once, so `there` is complete before it is read and needs no lock.
    std::thread([&] {
        Rng b(1234);
        for (int i = 0; i < 2000; ++i) there.push_back(b.next_u32());
    }).join();
    EXPECT_EQ(here, there);
    Rng c(1235);
    EXPECT_NE(c.next_u32(), here[0]);
}

TEST(Rng, UnitDoubleKeepsTheUpper53BitsWithTheFirstOutputLow) {
    EXPECT_EQ(unit_double(0, 0), 0.0);
    // All 53 bits set give (2^53 - 1) / 2^53, so the result stays below 1.
    EXPECT_EQ(unit_double(0xFFFFFFFFu, 0xFFFFFFFFu), 1.0 - 0x1p-53);
    // The second output carries the high bits: 2^31 there is one half.
    EXPECT_EQ(unit_double(0, 0x80000000u), 0.5);
    // Only the top 21 bits of the first output survive.
    EXPECT_EQ(unit_double(0x7FFu, 0), 0.0);
    // 0x800 is 2^11; dropping the low 11 bits leaves 1, the smallest step.
    EXPECT_EQ(unit_double(0x800u, 0), 0x1p-53);
}

TEST(Rng, Uniform01ConsumesTwoOutputsInOrder) {
    Rng drawn(99), raw(99);
    const double u = uniform01(drawn);
    const std::uint32_t g0 = raw.next_u32();
    const std::uint32_t g1 = raw.next_u32();
    EXPECT_EQ(u, unit_double(g0, g1));
    EXPECT_EQ(drawn.next_u32(), raw.next_u32());
}

TEST(Rng, UniformScalesIntoItsBounds) {
    Rng drawn(7), raw(7);
    const double u = uniform01(raw);
    EXPECT_EQ(uniform(drawn, -1.0, 1.0), 2.0 * u - 1.0);
}

TEST(Rng, RandomVec3DrawsZThenYThenX) {
    Rng drawn(5), raw(5);
    const Vec3 v = random_vec3(drawn);
    // Initialisers in one declaration run from left to right. As arguments of a single call their
    // order would not be fixed.
    const double d1 = uniform01(raw), d2 = uniform01(raw), d3 = uniform01(raw);
    EXPECT_EQ(v.z, d1);
    EXPECT_EQ(v.y, d2);
    EXPECT_EQ(v.x, d3);

    const Vec3 ranged = random_vec3(drawn, 0.5, 1.0);
    const double r1 = uniform(raw, 0.5, 1.0), r2 = uniform(raw, 0.5, 1.0), r3 = uniform(raw, 0.5, 1.0);
    EXPECT_EQ(ranged.z, r1);
    EXPECT_EQ(ranged.y, r2);
    EXPECT_EQ(ranged.x, r3);
}

TEST(Rng, RandomDirectionRejectsOutsideTheBallAndDrawsZFirst) {
    // Several seeds so that both first-try acceptances and rejections are exercised.
    int rejections = 0;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        Rng drawn(seed), raw(seed);
        const Vec3 d = random_direction(drawn);
        double x, y, z, s;
        int attempts = 0;
        // Each attempt takes three doubles, six raw outputs, so the closing comparison of the
        // streams also checks the number of attempts.
        do {
            z = uniform(raw, -1.0, 1.0);
            y = uniform(raw, -1.0, 1.0);
            x = uniform(raw, -1.0, 1.0);
            s = x * x + y * y + z * z;
            ++attempts;
        } while (!(s < 1.0));
        rejections += attempts - 1;
        // Multiplying by the reciprocal can round differently from dividing by the root, and the
        // comparisons below are exact.
        const double inv = 1.0 / std::sqrt(s);
        EXPECT_EQ(d.x, x * inv);
        EXPECT_EQ(d.y, y * inv);
        EXPECT_EQ(d.z, z * inv);
        EXPECT_NEAR(length(d), 1.0, 1e-15);
        EXPECT_EQ(drawn.next_u32(), raw.next_u32()) << "seed " << seed;
    }
    EXPECT_GT(rejections, 0);
}

}  // namespace
}  // namespace pyrelite
