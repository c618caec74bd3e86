#include "render/scene.h"

#include <cmath>
#include <memory>

#include "render/material.h"
#include "render/sphere.h"

namespace pyrelite {

namespace {

// The three large spheres stand over these points of the x-z plane; small spheres keep clear.
bool clear_of_large_spheres(double x, double z) {
    auto distance = [](double dx, double dz) { return std::sqrt(dx * dx + dz * dz); };
    return distance(x - 4.0, z) > 0.9 && distance(x, z) > 0.9 && distance(x + 4.0, z) > 0.9;
}

std::shared_ptr<const Material> random_small_material(double choose, Rng& rng) {
    if (choose < 0.65) {
        const Vec3 a = random_vec3(rng);  // the two colours must be drawn in this order
        const Vec3 b = random_vec3(rng);
        return std::make_shared<Lambertian>(a * b);
    }
    if (choose < 0.85) {
        const Vec3 albedo = random_vec3(rng, 0.5, 1.0);
        const double roughness = uniform(rng, 0.0, 0.5);
        return std::make_shared<Metal>(albedo, roughness);
    }
    return std::make_shared<Dielectric>(1.5);
}

}  // namespace

Scene build_benchmark_scene() {
    Scene scene;
    auto ground = std::make_shared<CheckerBoard>(Vec3{0.9, 0.9, 0.9}, Vec3{0.2, 0.2, 0.2}, 1.0);
    scene.world.add(std::make_shared<Sphere>(Vec3{0.0, -1000.0, 0.0}, 1000.0, ground));

    Rng rng(42);
    for (int a = -11; a < 11; ++a) {
        for (int b = -11; b < 11; ++b) {
            const double choose = uniform01(rng);
            const double z = b + 0.9 * uniform01(rng);  // z is drawn before x
            const double x = a + 0.9 * uniform01(rng);
            if (!clear_of_large_spheres(x, z)) continue;  // a skipped cell has still drawn three values
            scene.world.add(std::make_shared<Sphere>(Vec3{x, 0.2, z}, 0.2, random_small_material(choose, rng)));
        }
    }

    scene.world.add(std::make_shared<Sphere>(Vec3{0.0, 1.0, 0.0}, 1.0, std::make_shared<Dielectric>(1.5)));
    scene.world.add(std::make_shared<Sphere>(Vec3{-4.0, 1.0, 0.0}, 1.0,
                                             std::make_shared<Lambertian>(Vec3{0.4, 0.2, 0.1})));
    scene.world.add(std::make_shared<Sphere>(Vec3{4.0, 1.0, 0.0}, 1.0,
                                             std::make_shared<Metal>(Vec3{0.7, 0.6, 0.5}, 0.0)));
    scene.world.add(std::make_shared<Sphere>(Vec3{0.0, 3.5, -2.0}, 0.5,
                                             std::make_shared<Emissive>(Vec3{4.0, 2.0, 0.5})));

    scene.camera = Camera{};  // 1920 x 1080, 20 degrees, eye (13, 2, 3) looking at the origin
    scene.camera.prepare();
    return scene;
}

}  // namespace pyrelite
