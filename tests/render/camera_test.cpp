/*
 * Checks the way from camera to image bytes: the pixel grid that prepare() derives, the sky
 * gradient, the conversion of averaged light to a byte, and render_tile, which brings them
 * together. The tile tests share TinyWorld, a 16 by 8 scene small enough to check byte by byte.
 * Buffers hold four bytes per pixel, row by row, with alpha last. Where a test must tell written
 * bytes from untouched ones, the buffer starts as 0xAB, which is neither black nor opaque alpha.
 */
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "render/hittable_list.h"
#include "render/material.h"
#include "render/sphere.h"

namespace pyrelite {
namespace {

TEST(Camera, BenchmarkCameraHasSquarePixelsAndLooksAtTheTarget) {
    Camera camera;  // the defaults are the benchmark's camera
    camera.prepare();
    // The height of one pixel on a plane one unit from the eye: half the field of view is 10
    // degrees, and 1080 rows share the full height.
    const double pixel = 2.0 * std::tan(10.0 * std::numbers::pi / 180.0) / 1080.0;
    EXPECT_NEAR(length(camera.step_u), pixel, 1e-18);
    EXPECT_NEAR(length(camera.step_v), pixel, 1e-18);
    EXPECT_NEAR(dot(camera.step_u, camera.step_v), 0.0, 1e-20);

    // The image centre lies on the line from the eye to the target.
    const Vec3 centre = camera.origin_pixel + 959.5 * camera.step_u + 539.5 * camera.step_v;
    // origin_pixel is the centre of pixel (0, 0), so the middle of a 1920 by 1080 image lies 959.5
    // steps right and 539.5 down, between pixels.
    const Vec3 to_centre = normalized(centre - camera.eye);
    const Vec3 to_target = normalized(camera.target - camera.eye);
    EXPECT_NEAR(length(cross(to_centre, to_target)), 0.0, 1e-12);
    // The cross product also vanishes for opposite directions; the sign of the dot product rules
    // out a camera facing away.
    EXPECT_GT(dot(to_centre, to_target), 0.0);
    // Rows run left to right and down: step_v points down.
    EXPECT_LT(camera.step_v.y, 0.0);
}

// The lengths 3 and 2 show that the direction is normalised first. A level ray lies halfway
// between white and blue: red is (1.0 + 0.5) / 2 = 0.75.
TEST(SkyColor, BlendsFromWhiteBelowToBlueAbove) {
    struct Case {
        Vec3 direction, expected;
    } cases[] = {
        {{0, 3, 0}, {0.5, 0.7, 1.0}},
        {{2, 0, 0}, {0.75, 0.85, 1.0}},
        {{0, -1, 0}, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const Vec3 sky = sky_color(c.direction);
        EXPECT_NEAR(sky.x, c.expected.x, 1e-15);
        EXPECT_NEAR(sky.y, c.expected.y, 1e-15);
        EXPECT_NEAR(sky.z, c.expected.z, 1e-15);
    }
}

// The byte is sqrt(average) * 256, cut off at 255: 0.25 gives 0.5 * 256 = 128, while 1.0 would
// give 256 and must not wrap to 0. Negative and NaN averages become 0.
TEST(ChannelToByte, GammaTwoClampedAndTruncated) {
    struct Case {
        double average;
        int byte;
    } cases[] = {
        {0.25, 128},
        {(255.0 / 256.0) * (255.0 / 256.0), 255},
        {0.999 * 0.999, 255},
        {1.0, 255},
        {7.5, 255},
        {-0.5, 0},
        {0.0, 0},
        {std::nan(""), 0},
        {0.01, 25},  // sqrt(0.01) * 256 = 25.6, truncated
    };
    for (const Case& c : cases) EXPECT_EQ(channel_to_byte(c.average), c.byte) << c.average;
}

// A small world: a light straight ahead of the default camera's view and nothing else.
struct TinyWorld {
    HittableList world;
    Camera camera;
    TinyWorld() {
        world.add(std::make_shared<Sphere>(Vec3{0, 0, 0}, 3.0, std::make_shared<Emissive>(Vec3{0.25, 4, 0})));
        camera.image_width = 16;
        camera.image_height = 8;
        camera.fov_deg = 40;
        // Must follow the size and field of view, from which the pixel steps are worked out.
        camera.prepare();
    }
};

TEST(RenderTile, ClipsToTheImageAndWritesNothingElse) {
    TinyWorld scene;
    constexpr int w = 16, h = 8;
    // Guard bytes after the image catch writes past its end.
    std::vector<std::uint8_t> pixels(w * h * 4 + 64, 0xAB);
    // A 32 by 32 tile starting at (12, 4) overhangs the image on two sides; just 4 by 4 pixels
    // remain.
    render_tile(pixels.data(), w, h, 12, 4, 32, 32, 1, 5, scene.camera, scene.world, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixels[4 * (y * w + x)];
            const bool inside = x >= 12 && y >= 4;
            // Alpha alone tells whether a pixel was written, since its colour depends on the
            // scene.
            if (inside) EXPECT_EQ(p[3], 255) << x << "," << y;
            else EXPECT_EQ(p[3], 0xAB) << x << "," << y;
        }
    }
    for (std::size_t i = w * h * 4; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xAB);
}

TEST(RenderTile, NoSamplesOrNoDepthGiveOpaqueBlack) {
    TinyWorld scene;
    for (auto [samples, depth] : {std::pair{0, 50}, std::pair{4, 0}}) {
        std::vector<std::uint8_t> pixels(16 * 8 * 4, 0xAB);
        render_tile(pixels.data(), 16, 8, 0, 0, 16, 8, samples, depth, scene.camera, scene.world, 9);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(pixels[i], i % 4 == 3 ? 255 : 0) << "samples " << samples << " depth " << depth;
        }
    }
}

TEST(RenderTile, DepthOneSeesOnlyLightsAndSky) {
    TinyWorld scene;
    std::vector<std::uint8_t> pixels(16 * 8 * 4);
    // One sample and a depth of one: the camera ray may pick up light or sky, but nothing after a
    // bounce.
    render_tile(pixels.data(), 16, 8, 0, 0, 16, 8, 1, 1, scene.camera, scene.world, 9);
    // The centre pixel looks at the light: its radiance (0.25, 4, 0) gives bytes 128, 255, 0.
    const std::uint8_t* centre = &pixels[4 * (4 * 16 + 8)];
    EXPECT_EQ(centre[0], 128);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 0);
    // A corner pixel sees the sky, which is never darker than (0.5, 0.7, 1.0).
    EXPECT_GE(pixels[0], 181);
    // The red bound above is sqrt(0.5) * 256 = 181.02, truncated. Blue is 1.0 over the whole
    // gradient, so it is exact.
    EXPECT_EQ(pixels[2], 255);
}

TEST(RenderTile, SameSeedSameBytesDifferentSeedDifferentNoise) {
    TinyWorld scene;
    // The matte ball scatters rays at random, so the image depends on the numbers drawn from the
    // seed.
    scene.world.add(std::make_shared<Sphere>(Vec3{0, -101, 0}, 100.0, std::make_shared<Lambertian>(Vec3{0.5, 0.5, 0.5})));
    std::vector<std::uint8_t> a(16 * 8 * 4), b(16 * 8 * 4), c(16 * 8 * 4);
    render_tile(a.data(), 16, 8, 0, 0, 16, 8, 4, 10, scene.camera, scene.world, 77);
    render_tile(b.data(), 16, 8, 0, 0, 16, 8, 4, 10, scene.camera, scene.world, 77);
    render_tile(c.data(), 16, 8, 0, 0, 16, 8, 4, 10, scene.camera, scene.world, 78);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace pyrelite
