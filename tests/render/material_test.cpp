/*
 * Checks how each material turns a hit into a scattered ray, and how far it moves the random
 * stream while doing so. A test usually seeds two generators alike, hands one to `scatter` and
 * replays the expected draws on the other. Equal next outputs then show that the material drew
 * exactly what was replayed, no more and no less. The replayed values also predict directions bit
 * for bit, which is why many comparisons are exact.
 */
#include "render/material.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pyrelite {
namespace {

// The normal is stored as given, neither normalised nor flipped, so the caller must pass one that
// faces the incoming ray. For a hit from inside, that means the flipped normal together with
// `from_outside` false.
HitRecord hit_at(Vec3 point, Vec3 normal, bool from_outside = true) {
    HitRecord r;
    r.point = point;
    r.normal = normal;
    r.from_outside = from_outside;
    r.t = 1.0;
    return r;
}

// After a scatter, `rng` must have advanced exactly as far as `expected`.
void expect_same_position(Rng& rng, Rng& expected) { EXPECT_EQ(rng.next_u32(), expected.next_u32()); }

TEST(Lambertian, ScattersAroundTheNormalWithOneRandomDirection) {
    const Lambertian m({0.2, 0.4, 0.6});
    const Vec3 n{0, 1, 0};
    Rng rng(11), peek(11);
    const Vec3 offset = random_direction(peek);
    Vec3 attenuation;
    Ray scattered;
    // The hit point is deliberately not on the ray: at t = 1 the ray is at (0, 4, 0). An origin of
    // x = 1 therefore shows that the scattered ray starts from the record's point.
    ASSERT_TRUE(m.scatter(Ray{{0, 5, 0}, {0, -1, 0}}, hit_at({1, 0, 2}, n), attenuation, scattered, rng));
    EXPECT_EQ(attenuation.y, 0.4);
    EXPECT_EQ(scattered.origin.x, 1.0);
    EXPECT_EQ(scattered.direction.x, (n + offset).x);
    EXPECT_EQ(scattered.direction.y, (n + offset).y);
    expect_same_position(rng, peek);
}

TEST(Lambertian, DirectionCancellingTheNormalFallsBackToTheNormal) {
    Rng peek(3);
    const Vec3 n = -random_direction(peek);  // the draw will be exactly -n
    Rng rng(3);
    Vec3 attenuation;
    Ray scattered;
    ASSERT_TRUE(Lambertian({1, 1, 1}).scatter(Ray{}, hit_at({0, 0, 0}, n), attenuation, scattered, rng));
    EXPECT_EQ(scattered.direction.x, n.x);
    EXPECT_EQ(scattered.direction.y, n.y);
    EXPECT_EQ(scattered.direction.z, n.z);
}

TEST(Metal, ConstructorClampsRoughnessAtOne) {
    EXPECT_EQ(Metal({1, 1, 1}, 1.7).roughness, 1.0);
    EXPECT_EQ(Metal({1, 1, 1}, 0.3).roughness, 0.3);
    // Clamping works on the upper side alone; a negative roughness is stored unchanged.
    EXPECT_EQ(Metal({1, 1, 1}, -0.2).roughness, -0.2);
}

TEST(Metal, SmoothMetalReflectsExactlyButStillDraws) {
    const Metal m({0.7, 0.6, 0.5}, 0.0);
    Rng rng(8), peek(8);
    // Roughness 0 multiplies the offset away, yet the draw must still happen, or the stream would
    // depend on how rough the metal is.
    random_direction(peek);
    Vec3 attenuation;
    Ray scattered;
    ASSERT_TRUE(m.scatter(Ray{{-1, 1, 0}, {1, -1, 0}}, hit_at({0, 0, 0}, {0, 1, 0}), attenuation, scattered, rng));
    // The incoming (1, -1, 0) reflects to (1, 1, 0), of length sqrt(2). Each component is
    // sqrt(0.5) only if the direction is normalised.
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(scattered.direction.x, s, 1e-15);
    EXPECT_NEAR(scattered.direction.y, s, 1e-15);
    EXPECT_EQ(attenuation.x, 0.7);
    expect_same_position(rng, peek);
}

TEST(Metal, PerturbationIntoTheSurfaceAbsorbs) {
    // A ray gliding along the surface reflects to itself; with roughness 1 and an offset of exactly
    // -n the perturbed direction points into the surface.
    Rng peek(21);
    const Vec3 n = -random_direction(peek);
    // A cross product with n is perpendicular to n, so reflection leaves it alone. Adding -n then
    // makes the dot product with n about -1, and `scatter` returns false.
    const Vec3 along = normalized(cross(n, Vec3{0.3, 0.5, 0.7}));
    Rng rng(21);
    Vec3 attenuation;
    Ray scattered;
    EXPECT_FALSE(Metal({1, 1, 1}, 1.0).scatter(Ray{{}, along}, hit_at({}, n), attenuation, scattered, rng));
}

TEST(Dielectric, HeadOnFromOutsideReflectsOnlyBelowTheFresnelChance) {
    // ratio 1/1.5 gives r0 = 0.04 exactly at normal incidence.
    const Dielectric glass(1.5);
    bool saw_reflection = false, saw_transmission = false;
    // About one draw in 25 reflects, so the loop runs over seeds until both outcomes have been
    // seen, with 200 as the limit.
    for (std::uint32_t seed = 0; seed < 200 && !(saw_reflection && saw_transmission); ++seed) {
        Rng rng(seed), peek(seed);
        const double p = uniform01(peek);
        Vec3 attenuation;
        Ray scattered;
        ASSERT_TRUE(glass.scatter(Ray{{0, 1, 0}, {0, -1, 0}}, hit_at({}, {0, 1, 0}), attenuation, scattered, rng));
        EXPECT_EQ(attenuation.x, 1.0);
        const bool reflected = scattered.direction.y > 0.0;
        EXPECT_EQ(reflected, p < 0.04 + 1e-12) << "draw " << p;
        EXPECT_NEAR(std::fabs(scattered.direction.y), 1.0, 1e-15);
        EXPECT_EQ(scattered.direction.x, 0.0);
        saw_reflection |= reflected;
        saw_transmission |= !reflected;
        expect_same_position(rng, peek);
    }
    EXPECT_TRUE(saw_reflection);
    EXPECT_TRUE(saw_transmission);
}

TEST(Dielectric, GrazingFromInsideIsTotallyReflectedWithoutADraw) {
    Rng rng(4), untouched(4);
    Vec3 attenuation;
    Ray scattered;
    // The sine to the normal is 1 / sqrt(1.04), about 0.98. Times 1.5 that is 1.47, above 1, so no
    // refracted ray exists and no chance needs drawing.
    const Vec3 grazing = normalized(Vec3{1, 0.2, 0});  // sin > 1/1.5 inside the glass
    ASSERT_TRUE(Dielectric(1.5).scatter(Ray{{}, grazing}, hit_at({}, {0, -1, 0}, false), attenuation, scattered, rng));
    EXPECT_NEAR(scattered.direction.y, -0.2 / std::sqrt(1.04), 1e-15);
    expect_same_position(rng, untouched);
}

TEST(CheckerBoard, CellsFollowTheFloorOfXAndZOnly) {
    const Vec3 even{1, 0, 0}, odd{0, 0, 1};
    const CheckerBoard board(even, odd, 1.0);
    // A cell is even when floor(x) + floor(z) is even: (-0.5, 0.5) gives -1 + 0, odd, and (-0.5,
    // -0.5) gives -2, even. Truncating towards zero would merge the cells on both sides of an
    // axis.
    struct Case {
        Vec3 p;
        bool even;
    } cases[] = {
        {{0.5, 0.0, 0.5}, true},  {{-0.5, 0.0, 0.5}, false}, {{-0.5, 0.0, -0.5}, true},
        {{-0.5, 77.0, -0.5}, true}, {{1.5, -3.0, 0.5}, false},
    };
    for (const Case& c : cases) {
        Rng rng(1), peek(1);
        random_direction(peek);
        Vec3 attenuation;
        Ray scattered;
        ASSERT_TRUE(board.scatter(Ray{}, hit_at(c.p, {0, 1, 0}), attenuation, scattered, rng));
        EXPECT_EQ(attenuation.x, c.even ? 1.0 : 0.0) << c.p.x << "," << c.p.y << "," << c.p.z;
        expect_same_position(rng, peek);
    }
}

TEST(Emissive, EndsThePathWithItsRadianceAndDrawsNothing) {
    const Emissive light({4, 2, 0.5});
    Rng rng(2), untouched(2);
    Vec3 attenuation;
    Ray scattered;
    EXPECT_FALSE(light.scatter(Ray{}, hit_at({}, {0, 1, 0}), attenuation, scattered, rng));
    EXPECT_EQ(light.emitted().y, 2.0);
    // A material that gives no light reports black.
    EXPECT_EQ(Lambertian({1, 1, 1}).emitted().x, 0.0);
    expect_same_position(rng, untouched);
}

}  // namespace
}  // namespace pyrelite
