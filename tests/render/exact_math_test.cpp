// The reference values are the exact results rounded to the nearest double, worked out to 80
// digits apart from this code.
#include "render/exact_math.h"

#include <gtest/gtest.h>

#include <numbers>

namespace pyrelite {
namespace {

TEST(ExactMath, TanOfHalfTheFieldOfViewIsCorrectlyRounded) {
    const struct {
        double degrees;
        double expected;
    } cases[] = {
        {1, 0x1.1df645e10066fp-7},
        {6, 0x1.ad53144273e71p-5},   // the Windows runtimes' tan misses these by one ulp
        {20, 0x1.691e1ebc5cbbcp-3},  // the benchmark camera's
        {31, 0x1.1bfaf71c75e15p-2},
        {53, 0x1.fe8c2d53e8043p-2},
        {90, 0x1.fffffffffffffp-1},
        {95, 0x1.175ffe71f0761p+0},  // beyond pi/4: through the cotangent
        {144, 0x1.89f188bdcd7adp+1},  // glibc's tan misses this one
        {179, 0x1.ca5ac71978b14p+6},
    };
    for (const auto& c : cases) {
        const double half_angle = c.degrees * std::numbers::pi / 360.0;
        EXPECT_EQ(exact_tan(half_angle), c.expected) << c.degrees << " degrees";
        EXPECT_EQ(exact_tan(-half_angle), -c.expected) << -c.degrees << " degrees";
    }
}

TEST(ExactMath, FifthPowerIsCorrectlyRounded) {
    const struct {
        double x;
        double expected;
    } cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {0.5, 0x1p-5},
        {0x1.fffffffffffffp-1, 0x1.ffffffffffffbp-1},
        {0x1.999999999999ap-4, 0x1.4f8b588e368f2p-17},
        // Arguments for which glibc's pow returns the other neighbour.
        {0x1.c0a835d038bb8p-2, 0x1.088a74fc0e0b3p-6},
        {0x1.24dbde8360daep-13, 0x1.f5920dd97b47bp-65},
        {0x1.0241b2565ccf5p-10, 0x1.0b7bdb921aaf7p-50},
        {-0x1.c0a835d038bb8p-2, -0x1.088a74fc0e0b3p-6},
    };
    for (const auto& c : cases) EXPECT_EQ(exact_pow5(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace pyrelite
