/*
 * Checks how rays meet a single sphere and a list of them: which root is chosen, which way the
 * normal points, and what a miss leaves behind. Rays and spheres are placed so that the roots are
 * small whole or half numbers, which lets the tests compare doubles exactly. Misses are given a
 * record from marked_record() and then passed to expect_untouched(), so a hit() that writes before
 * it has decided is caught.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render/hittable_list.h"
#include "render/material.h"
#include "render/sphere.h"

namespace pyrelite {
namespace {

// Each call makes a new object, so comparing material pointers tells which sphere was hit.
std::shared_ptr<const Material> matte() { return std::make_shared<Lambertian>(Vec3{0.5, 0.5, 0.5}); }

// A record holding recognisable values, to see whether a miss touched it.
HitRecord marked_record() {
    // The material stays null and t is negative, neither of which a hit in these tests would
    // leave.
    HitRecord r;
    r.t = -42.0;
    r.point = {1, 2, 3};
    r.from_outside = true;
    return r;
}

void expect_untouched(const HitRecord& r) {
    EXPECT_EQ(r.t, -42.0);
    EXPECT_EQ(r.point.y, 2.0);
    EXPECT_EQ(r.material, nullptr);
}

// With a direction of length 2, the near surface at z = -4 is reached at t = 2.
TEST(Sphere, HitFromOutsideTakesTheNearRootAndFacesTheRay) {
    const auto m = matte();
    const Sphere sphere({0, 0, -5}, 1.0, m);
    HitRecord r;
    ASSERT_TRUE(sphere.hit(Ray{{0, 0, 0}, {0, 0, -2}}, HitRange{0.001, 1e30}, r));
    EXPECT_EQ(r.t, 2.0);  // t counts direction lengths: the surface is 4 units away
    EXPECT_EQ(r.point.z, -4.0);
    EXPECT_TRUE(r.from_outside);
    EXPECT_EQ(r.normal.z, 1.0);
    EXPECT_EQ(r.material, m);
}

// The roots are t = -2 and t = 2, and the first lies before the range. The outward normal at (2,
// 0, 0) would be +x; it is flipped to face the ray.
TEST(Sphere, OriginInsideHitsTheFarSideWithAnInwardNormal) {
    const Sphere sphere({0, 0, 0}, 2.0, matte());
    HitRecord r;
    ASSERT_TRUE(sphere.hit(Ray{{0, 0, 0}, {1, 0, 0}}, HitRange{0.001, 1e30}, r));
    EXPECT_EQ(r.t, 2.0);
    EXPECT_FALSE(r.from_outside);
    EXPECT_EQ(r.normal.x, -1.0);
}

// The ray passes exactly one radius from the centre, so both roots fall together at t = 5. A
// discriminant of zero has to count as a hit.
TEST(Sphere, TangentRayIsAHit) {
    const Sphere sphere({0, 1, -5}, 1.0, matte());
    HitRecord r;
    ASSERT_TRUE(sphere.hit(Ray{{0, 0, 0}, {0, 0, -1}}, HitRange{0.001, 1e30}, r));
    EXPECT_EQ(r.t, 5.0);
}

TEST(Sphere, RootsOnTheRangeBoundsAndSpheresBehindAreMissed) {
    // Roots at t = 4 and t = 6.
    const Sphere sphere({0, 0, -5}, 1.0, matte());
    const Ray ray{{0, 0, 0}, {0, 0, -1}};
    struct Case {
        HitRange range;
        bool hit;
        double t;
    } cases[] = {
        {{0.001, 1e30}, true, 4.0},
        {{4.0, 1e30}, true, 6.0},   // the near root equals min_t: the far one counts
        {{4.0, 6.0}, false, 0.0},   // both roots on the bounds
        {{0.001, 4.0}, false, 0.0},
        {{6.0, 1e30}, false, 0.0},  // the whole sphere behind the range
    };
    // The range is open at both ends: a root equal to min_t or max_t does not count.
    for (const Case& c : cases) {
        HitRecord r = marked_record();
        EXPECT_EQ(sphere.hit(ray, c.range, r), c.hit) << c.range.min_t << ".." << c.range.max_t;
        if (c.hit) EXPECT_EQ(r.t, c.t);
        else expect_untouched(r);
    }
    // Turning the ray round puts the roots at t = -4 and t = -6, both behind its origin.
    HitRecord r = marked_record();
    EXPECT_FALSE(sphere.hit(Ray{{0, 0, 0}, {0, 0, 1}}, HitRange{0.001, 1e30}, r));
    expect_untouched(r);
}

TEST(HittableList, EmptyListMissesAndLeavesTheRecord) {
    HittableList list;
    HitRecord r = marked_record();
    EXPECT_FALSE(list.hit(Ray{{0, 0, 0}, {0, 0, -1}}, HitRange{0.001, 1e30}, r));
    expect_untouched(r);
}

TEST(HittableList, ReportsTheNearestWhateverTheOrderAndTiesGoToTheFirst) {
    // Three separate materials with equal colours: the checks below compare pointers, not
    // contents.
    const auto near = matte(), far = matte(), twin = matte();
    const Ray ray{{0, 0, 0}, {0, 0, -1}};
    for (bool near_first : {true, false}) {
        HittableList list;
        auto near_sphere = std::make_shared<Sphere>(Vec3{0, 0, -3}, 1.0, near);
        // Its front is at z = -2.5, behind the near sphere's at z = -2, so t = 2 must win in both
        // orders.
        auto far_sphere = std::make_shared<Sphere>(Vec3{0, 0, -4}, 1.5, far);
        list.add(near_first ? near_sphere : far_sphere);
        list.add(near_first ? far_sphere : near_sphere);
        HitRecord r;
        ASSERT_TRUE(list.hit(ray, HitRange{0.001, 1e30}, r));
        EXPECT_EQ(r.material, near);
        EXPECT_EQ(r.t, 2.0);
    }

    // Both spheres are hit at t = 2, so a later object must be strictly nearer to replace the hit
    // already found.
    HittableList tie;
    tie.add(std::make_shared<Sphere>(Vec3{0, 0, -3}, 1.0, near));
    tie.add(std::make_shared<Sphere>(Vec3{0, 0, -3}, 1.0, twin));
    HitRecord r;
    ASSERT_TRUE(tie.hit(ray, HitRange{0.001, 1e30}, r));
    EXPECT_EQ(r.material, near);
}

TEST(HittableList, RecordSharesOwnershipOfTheMaterial) {
    // Declared outside the block so that it outlives the list and its sphere.
    HitRecord r;
    {
        HittableList list;
        list.add(std::make_shared<Sphere>(Vec3{0, 0, -3}, 1.0, matte()));
        ASSERT_TRUE(list.hit(Ray{{0, 0, 0}, {0, 0, -1}}, HitRange{0.001, 1e30}, r));
    }
    ASSERT_NE(r.material, nullptr);
    // A count of 1 also shows that the sphere, the other owner, was destroyed with the list.
    EXPECT_EQ(r.material.use_count(), 1);  // the list is gone; the record keeps the material alive
}

}  // namespace
}  // namespace pyrelite
