#include "render/vec3.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(Vec3, DivisionMultipliesByTheReciprocal) {
    // 5 / 3 and 5 * (1 / 3) round differently; the image depends on the latter.
    const Vec3 v{5.0, 7.0, 0.2};
    ASSERT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));
    const Vec3 q = v / 3.0;
    EXPECT_EQ(q.x, 5.0 * (1.0 / 3.0));
    EXPECT_EQ(q.y, 7.0 * (1.0 / 3.0));
}

TEST(Vec3, ProductsAndCross) {
    const Vec3 u{1, 2, 3}, v{4, -5, 6};
    EXPECT_EQ(dot(u, v), 12.0);
    const Vec3 c = cross(u, v);
    EXPECT_EQ(c.x, 27.0);
    EXPECT_EQ(c.y, 6.0);
    EXPECT_EQ(c.z, -13.0);
    const Vec3 p = u * v;
    EXPECT_EQ(p.y, -10.0);
    EXPECT_EQ(length_sq(u), 14.0);
}

TEST(Vec3, IsNearZeroUntilOneComponentReachesTheThreshold) {
    EXPECT_TRUE(is_near_zero({9e-9, -9e-9, 0.0}));
    EXPECT_FALSE(is_near_zero({1e-8, 0.0, 0.0}));
    EXPECT_FALSE(is_near_zero({0.0, 0.0, -1e-8}));
}

TEST(Vec3, ReflectAndRefract) {
    const Vec3 n{0, 1, 0};
    const Vec3 r = reflect(Vec3{1, -1, 0}, n);
    EXPECT_EQ(r.x, 1.0);
    EXPECT_EQ(r.y, 1.0);

    // Head-on, the ray passes straight through whatever the ratio.
    const Vec3 t = refract(Vec3{0, -1, 0}, n, 1.0 / 1.5);
    EXPECT_EQ(t.x, 0.0);
    EXPECT_EQ(t.y, -1.0);
    EXPECT_EQ(t.z, 0.0);

    // At 45 degrees into glass the bent ray obeys Snell's law and stays a unit vector.
    const double s = std::sqrt(0.5);
    const Vec3 bent = refract(Vec3{s, -s, 0}, n, 1.0 / 1.5);
    EXPECT_NEAR(bent.x, s / 1.5, 1e-15);
    EXPECT_NEAR(length(bent), 1.0, 1e-15);
    EXPECT_LT(bent.y, 0.0);
}

}  // namespace
}  // namespace pyrelite
