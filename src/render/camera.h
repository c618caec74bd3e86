// The pinhole camera, the path tracer and the tile renderer.
#pragma once

#include <cstdint>

#include "render/hittable.h"
#include "render/rng.h"

namespace pyrelite {

// A pinhole camera with its viewport at distance 1 in front of the eye. The first six fields are
// settings; the rest are derived by prepare() and valid only after it.
struct Camera {
    std::int32_t image_width = 1920;
    std::int32_t image_height = 1080;
    double fov_deg = 20.0;  // vertical field of view
    Vec3 eye{13.0, 2.0, 3.0};
    Vec3 target{0.0, 0.0, 0.0};
    Vec3 up{0.0, 1.0, 0.0};

    Vec3 span_u;        // viewport edge along a row, left to right
    Vec3 span_v;        // viewport edge down a column, top to bottom
    Vec3 step_u;        // from one pixel centre to the next to the right
    Vec3 step_v;        // from one pixel centre to the next below
    Vec3 origin_pixel;  // centre of the top-left pixel

    // Recomputes the derived fields; call after any change of a setting.
    void prepare();
};

// The background along a ray that hits nothing: white at the bottom, sky blue at the top.
Vec3 sky_color(const Vec3& direction);

// The light arriving along `ray`, with at most `depth` intersection queries.
Vec3 ray_color(const Ray& ray, const Hittable& world, std::int32_t depth, Rng& rng);

// One channel of a pixel's average as a byte: gamma 2, clamped to [0, 0.999], truncated. A value
// that is not a number counts as 0.
std::uint8_t channel_to_byte(double average);

// Renders one tile into an RGBA8 frame buffer of image_width x image_height pixels, top row first.
// The tile is clipped to the image. The tile's generator is seeded with `seed` and used for nothing
// else, so a tile's pixels do not depend on which thread renders it or when. Each pixel is stored
// once, after all its samples, with relaxed atomic byte stores so that another thread may copy the
// buffer meanwhile (see copy_frame_pixels).
void render_tile(std::uint8_t* pixels, std::int32_t image_width, std::int32_t image_height,
                 std::int32_t tile_x, std::int32_t tile_y, std::int32_t tile_width,
                 std::int32_t tile_height, std::int32_t samples_per_pixel, std::int32_t max_depth,
                 const Camera& camera, const Hittable& world, std::uint32_t seed);

}  // namespace pyrelite
