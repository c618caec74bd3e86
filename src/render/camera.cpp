/*
 * Renders a tile of an image by tracing randomly jittered rays through a scene. Camera::prepare
 * turns the view settings into pixel steps and must run before render_tile, which reads them; each
 * sample then goes through ray_color, and the averaged colour is stored as four bytes per pixel.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/exact_math.h"
#include "render/material.h"
#include "render/pixels.h"

namespace pyrelite {

void Camera::prepare() {
    // Degrees times pi / 360 is half the angle in radians: a field of view of 90 gives h = 1 and a
    // viewport 2 high, at distance 1 from the eye.
    const double h = exact_tan(fov_deg * std::numbers::pi / 360.0);
    const double viewport_height = 2.0 * h;
    const double viewport_width = viewport_height * image_width / image_height;

    const Vec3 w = normalized(eye - target);
    const Vec3 u = normalized(cross(up, w));
    const Vec3 v = cross(w, u);

    span_u = viewport_width * u;
    // Negated because rows count downwards from the top of the image.
    span_v = viewport_height * (-v);
    step_u = span_u / image_width;
    step_v = span_v / image_height;
    // The centre of pixel (0, 0): the viewport's top left corner plus half a step each way.
    origin_pixel = eye - w - span_u / 2.0 - span_v / 2.0 + 0.5 * (step_u + step_v);
}

Vec3 sky_color(const Vec3& direction) {
    const Vec3 d = normalized(direction);
    // Maps d.y from -1..1 to 0..1: white straight down, blue straight up.
    const double a = 0.5 * (d.y + 1.0);
    return (1.0 - a) * Vec3{1.0, 1.0, 1.0} + a * Vec3{0.5, 0.7, 1.0};
}

// Follows one path recursively. Each bounce uses up one depth, and a path that runs out adds
// black. The lower bound of 0.001 keeps a scattered ray from hitting the surface it starts on.
Vec3 ray_color(const Ray& ray, const Hittable& world, std::int32_t depth, Rng& rng) {
    if (depth <= 0) return {};

    HitRecord record;
    // The upper bound is a large finite number, not infinity.
    if (!world.hit(ray, HitRange{0.001, 1e30}, record)) return sky_color(ray.direction);

    const Vec3 emitted = record.material->emitted();
    Vec3 attenuation{};
    Ray scattered{};
    if (!record.material->scatter(ray, record, attenuation, scattered, rng)) return emitted;
    return emitted + attenuation * ray_color(scattered, world, depth - 1, rng);
}

std::uint8_t channel_to_byte(double average) {
    // Written as a negation so that NaN becomes 0 too.
    if (!(average > 0.0)) average = 0.0;
    // The square root is the gamma step: 0.25 becomes 0.5 and byte 128. The cap keeps 256 * 0.999
    // = 255.744 at 255.
    const double g = std::clamp(std::sqrt(average), 0.0, 0.999);
    return static_cast<std::uint8_t>(256.0 * g);
}

void render_tile(std::uint8_t* pixels, std::int32_t image_width, std::int32_t image_height,
                 std::int32_t tile_x, std::int32_t tile_y, std::int32_t tile_width,
                 std::int32_t tile_height, std::int32_t samples_per_pixel, std::int32_t max_depth,
                 const Camera& camera, const Hittable& world, std::uint32_t seed) {
    // One generator serves the whole tile, so the order of draws, here and in the bounces, decides
    // the pixels a seed gives.
    Rng rng(seed);
    const std::int32_t x_end = std::min(image_width, tile_x + tile_width);
    const std::int32_t y_end = std::min(image_height, tile_y + tile_height);
    const double scale = 1.0 / samples_per_pixel;

    for (std::int32_t y = tile_y; y < y_end; ++y) {
        for (std::int32_t x = tile_x; x < x_end; ++x) {
            Vec3 sum{};
            for (std::int32_t s = 0; s < samples_per_pixel; ++s) {
                const double oy = uniform01(rng) - 0.5;  // vertical offset first
                const double ox = uniform01(rng) - 0.5;
                const Vec3 sample = camera.origin_pixel + (x + ox) * camera.step_u + (y + oy) * camera.step_v;
                sum += ray_color(Ray{camera.eye, sample - camera.eye}, world, max_depth, rng);
            }
            const Vec3 average = sum * scale;
            // Widened before multiplying, so that large images do not overflow 32 bits.
            std::uint8_t* p = pixels + 4 * (static_cast<std::size_t>(y) * image_width + x);
            store_pixel_byte(p + 0, channel_to_byte(average.x));
            store_pixel_byte(p + 1, channel_to_byte(average.y));
            store_pixel_byte(p + 2, channel_to_byte(average.z));
            store_pixel_byte(p + 3, 255);
        }
    }
}

}  // namespace pyrelite
