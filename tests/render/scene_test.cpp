/*
 * Checks the benchmark scene against fixed counts, positions and materials, so that a change in
 * its random draws or its cell order shows up. Objects are looked up by index: the ground at 0,
 * the small spheres at 1 to 477 and four large ones after them. The helpers cast each object and
 * its material to the concrete type, and a further test replays the scene's seed to predict one
 * colour exactly.
 */
#include "render/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "render/material.h"
#include "render/sphere.h"

namespace pyrelite {
namespace {

const Sphere& sphere_at(const Scene& scene, std::size_t i) {
    // A reference cast throws if the object is no sphere, and `at` throws past the end, so a wrong
    // layout ends the test instead of reading a wrong object.
    return dynamic_cast<const Sphere&>(*scene.world.objects.at(i));
}

template <typename M>
const M* material_of(const Sphere& s) {
    // Null means another kind of material, which lets the tests use this as a question about the
    // type. The pointer belongs to the scene and must not outlive it.
    return dynamic_cast<const M*>(s.material.get());
}

TEST(BenchmarkScene, HoldsTheGroundThe477SmallSpheresAndFourLargeOnes) {
    const Scene scene = build_benchmark_scene();
    ASSERT_EQ(scene.world.objects.size(), 482u);

    const Sphere& ground = sphere_at(scene, 0);
    EXPECT_EQ(ground.radius, 1000.0);
    // The ground's top is at y = -1000 + 1000 = 0, and small spheres of radius 0.2 centred at y =
    // 0.2 rest on it.
    EXPECT_EQ(ground.center.y, -1000.0);
    EXPECT_NE(material_of<CheckerBoard>(ground), nullptr);

    int diffuse = 0, metal = 0, glass = 0;
    std::set<std::pair<int, int>> cells;
    std::set<const Material*> materials;
    for (std::size_t i = 1; i <= 477; ++i) {
        const Sphere& s = sphere_at(scene, i);
        EXPECT_EQ(s.radius, 0.2);
        EXPECT_EQ(s.center.y, 0.2);
        materials.insert(s.material.get());
        if (material_of<Lambertian>(s)) ++diffuse;
        if (const Metal* m = material_of<Metal>(s)) {
            ++metal;
            EXPECT_GE(m->roughness, 0.0);
            EXPECT_LT(m->roughness, 0.5);
        }
        if (material_of<Dielectric>(s)) ++glass;
        // Each sphere lies within its cell: x in [a, a + 0.9), z in [b, b + 0.9).
        cells.insert({static_cast<int>(std::floor(s.center.x)), static_cast<int>(std::floor(s.center.z))});
    }
    EXPECT_EQ(diffuse, 303);
    EXPECT_EQ(metal, 102);
    EXPECT_EQ(glass, 72);
    EXPECT_EQ(cells.size(), 477u);
    EXPECT_EQ(materials.size(), 477u) << "every sphere has a material of its own";

    std::set<std::pair<int, int>> skipped;
    // The grid has 22 * 22 = 484 cells; without the seven skipped ones 477 remain.
    for (int a = -11; a < 11; ++a)
        for (int b = -11; b < 11; ++b)
            if (!cells.count({a, b})) skipped.insert({a, b});
    const std::set<std::pair<int, int>> expected_skipped = {{-5, 0}, {-4, 0}, {-1, -1}, {-1, 0},
                                                            {3, -1}, {3, 0},  {4, 0}};
    EXPECT_EQ(skipped, expected_skipped);

    // Cell order: a outer, b inner.
    EXPECT_NE(material_of<Metal>(sphere_at(scene, 1)), nullptr);
    EXPECT_NE(material_of<Lambertian>(sphere_at(scene, 2)), nullptr);
    EXPECT_NE(material_of<Dielectric>(sphere_at(scene, 477)), nullptr);
    // With b as the inner loop the second cell is (-11, -10). With a inside it would be (-10,
    // -11), and this z would be -11.
    EXPECT_EQ(std::floor(sphere_at(scene, 2).center.z), -10.0);

    EXPECT_NE(material_of<Dielectric>(sphere_at(scene, 478)), nullptr);
    EXPECT_EQ(sphere_at(scene, 479).center.x, -4.0);
    const Metal* mirror = material_of<Metal>(sphere_at(scene, 480));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->roughness, 0.0);
    const Emissive* light = material_of<Emissive>(sphere_at(scene, 481));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->radiance.x, 4.0);
    EXPECT_EQ(sphere_at(scene, 481).radius, 0.5);
}

TEST(BenchmarkScene, DiffuseAlbedoIsTheProductOfTwoColoursDrawnZFirst) {
    // Replays the first diffuse cell (the second cell, a = -11, b = -10) from the scene's own seed.
    Rng rng(42);
    for (int i = 0; i < 3; ++i) uniform01(rng);  // first cell: choose, z, x
    random_vec3(rng, 0.5, 1.0);  // the first cell is metal: albedo and roughness follow its centre
    uniform(rng, 0.0, 0.5);
    // The second cell's own choose, z and x come before its colours.
    for (int i = 0; i < 3; ++i) uniform01(rng);
    double d[6];
    for (double& v : d) v = uniform01(rng);

    const Scene scene = build_benchmark_scene();
    const Lambertian* m = material_of<Lambertian>(sphere_at(scene, 2));
    ASSERT_NE(m, nullptr);
    // d[0] to d[2] are the first colour's z, y and x, and d[3] to d[5] the second's. The x
    // component is therefore the last draw of each colour.
    EXPECT_EQ(m->albedo.x, d[2] * d[5]);
    EXPECT_EQ(m->albedo.y, d[1] * d[4]);
    EXPECT_EQ(m->albedo.z, d[0] * d[3]);
}

TEST(BenchmarkScene, BuildingTwiceGivesTheSameWorldAndCamera) {
    const Scene a = build_benchmark_scene();
    const Scene b = build_benchmark_scene();
    ASSERT_EQ(a.world.objects.size(), b.world.objects.size());
    for (std::size_t i = 0; i < a.world.objects.size(); ++i) {
        const Sphere& sa = sphere_at(a, i);
        const Sphere& sb = sphere_at(b, i);
        EXPECT_EQ(sa.center.x, sb.center.x);
        EXPECT_EQ(sa.center.z, sb.center.z);
        // These compare pointers: equal values must come from separate objects.
        EXPECT_NE(sa.material, sb.material) << "a new scene owns new materials";
    }
    EXPECT_EQ(a.camera.origin_pixel.x, b.camera.origin_pixel.x);
    EXPECT_EQ(a.camera.image_width, 1920);
    EXPECT_EQ(a.camera.image_height, 1080);
}

}  // namespace
}  // namespace pyrelite
