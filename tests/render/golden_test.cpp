// The kernel against digests computed by an independent implementation of the same renderer. Any
// difference in the generator, the draw order or the order of the arithmetic shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/sha256.h"
#include "render/scene.h"
#include "support/test_data.h"

namespace pyrelite {
namespace {

struct GoldenImage {
    int width = 0, height = 0, samples = 0, depth = 0;
    std::string sha256;
    std::vector<std::pair<std::pair<int, int>, std::vector<int>>> probes;  // (x, y) -> RGBA
};

std::vector<GoldenImage> read_golden_images() {
    std::ifstream in(testing::golden_data_dir() / "images.txt");
    std::vector<GoldenImage> images;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        GoldenImage g;
        fields >> g.width >> g.height >> g.samples >> g.depth >> g.sha256;
        std::string probe;
        while (fields >> probe) {
            int x, y, r, gr, b, a;
            char c;
            std::istringstream p(probe);
            p >> x >> c >> y >> c >> r >> c >> gr >> c >> b >> c >> a;
            g.probes.push_back({{x, y}, {r, gr, b, a}});
        }
        images.push_back(g);
    }
    return images;
}

// Renders the whole image tile by tile, 32-pixel tiles in row-major order, as the engine does.
std::vector<std::uint8_t> render_image(const Scene& scene, int width, int height, int samples, int depth) {
    Camera camera = scene.camera;
    camera.image_width = width;
    camera.image_height = height;
    camera.prepare();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t index = 0;
    for (int y = 0; y < height; y += 32) {
        for (int x = 0; x < width; x += 32, ++index) {
            render_tile(pixels.data(), width, height, x, y, std::min(32, width - x), std::min(32, height - y),
                        samples, depth, camera, scene.world, 42u + 7919u * index);
        }
    }
    return pixels;
}

TEST(Golden, SmallImagesMatchTheReferenceDigests) {
    const auto images = read_golden_images();
    ASSERT_GE(images.size(), 2u) << "missing " << (testing::golden_data_dir() / "images.txt").string();
    const Scene scene = build_benchmark_scene();
    int checked = 0;
    for (const GoldenImage& g : images) {
        if (g.width * g.height > 256 * 256) continue;  // the full image is checked tile by tile below
        const auto pixels = render_image(scene, g.width, g.height, g.samples, g.depth);
        for (const auto& [xy, rgba] : g.probes) {
            const std::uint8_t* p = &pixels[4 * (xy.second * g.width + xy.first)];
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), rgba)
                << g.width << "x" << g.height << " pixel " << xy.first << "," << xy.second;
        }
        EXPECT_EQ(sha256_hex(pixels), g.sha256) << g.width << "x" << g.height;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// A sky tile from the top, one from the centre (glass, metal and the light) and one of the ground, each
// a case of its own so that they render side by side.
class GoldenTile : public ::testing::TestWithParam<int> {};

TEST_P(GoldenTile, FullQualityTileOfTheStandardImage) {
    const int wanted = GetParam();
    std::ifstream in(testing::golden_data_dir() / "standard-tiles.txt");
    ASSERT_TRUE(in) << "missing standard-tiles.txt";
    int index, x, y, w, h;
    std::string digest;
    bool found = false;
    while (!found && in >> index >> x >> y >> w >> h >> digest) found = index == wanted;
    ASSERT_TRUE(found) << "standard-tiles.txt has no tile " << wanted;
    const Scene scene = build_benchmark_scene();  // its camera is prepared for 1920 x 1080
    std::vector<std::uint8_t> frame(1920 * 1080 * 4);
    render_tile(frame.data(), 1920, 1080, x, y, w, h, 128, 50, scene.camera, scene.world,
                42u + 7919u * static_cast<std::uint32_t>(index));
    Sha256 hash;
    for (int row = y; row < y + h; ++row) hash.update(std::span(&frame[4 * (row * 1920 + x)], 4 * w));
    EXPECT_EQ(to_hex(hash.finish()), digest);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTile, ::testing::Values(0, 990, 1990));

}  // namespace
}  // namespace pyrelite
