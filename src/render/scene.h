#pragma once

#include "render/camera.h"
#include "render/hittable_list.h"

namespace pyrelite {

struct Scene {
    HittableList world;
    Camera camera;
};

// The one scene the benchmark renders: a checkered ground, 477 small random spheres laid out from
// a generator seeded with 42, three large spheres and a small light, 482 spheres in all, with the
// camera prepared for 1920 x 1080. Every call builds exactly the same scene.
Scene build_benchmark_scene();

}  // namespace pyrelite
