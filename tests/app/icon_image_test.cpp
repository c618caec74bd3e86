#include "app/icon_image.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel pixel_at(const IconImage& icon, double u, double v) {
    const int x = static_cast<int>(u * icon.size);
    const int y = static_cast<int>(v * icon.size);
    const std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * icon.size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

class IconSizes : public ::testing::TestWithParam<int> {};

TEST_P(IconSizes, FillsTheWholeSquareWithTheTwoSpheresOnAnOpaqueTile) {
    const IconImage icon = draw_icon(GetParam());
    ASSERT_EQ(icon.size, GetParam());
    ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(GetParam()) * GetParam() * 4);

    // The rounded corners are cut away (at 16 pixels the corner pixel keeps a trace of the curve),
    // the tile between the spheres is opaque dark grey.
    const double corners[][2] = {{0.0, 0.0}, {0.999, 0.0}, {0.0, 0.999}, {0.999, 0.999}};
    for (const auto& corner : corners) {
        EXPECT_LE(pixel_at(icon, corner[0], corner[1]).a, 16) << "corner " << corner[0] << ", " << corner[1];
    }
    const Pixel tile = pixel_at(icon, 0.9, 0.2);
    EXPECT_EQ(tile.a, 255);
    EXPECT_LT(tile.r + tile.g + tile.b, 3 * 60);

    // The teal sphere: green and blue far above red; the orange one: red above green above blue.
    const Pixel teal = pixel_at(icon, 0.45, 0.5);
    EXPECT_EQ(teal.a, 255);
    EXPECT_GT(teal.g, teal.r + 80);
    EXPECT_GT(teal.b, teal.r + 60);
    const Pixel orange = pixel_at(icon, 0.78, 0.78);
    EXPECT_EQ(orange.a, 255);
    EXPECT_GT(orange.r, orange.g + 40);
    EXPECT_GT(orange.g, orange.b);
}

INSTANTIATE_TEST_SUITE_P(WindowAndDesktopSizes, IconSizes, ::testing::Values(16, 32, 48, 256));

TEST(IconImage, EdgesAreSmoothedNotCutPixelByPixel) {
    // With one sample per pixel a rounded corner would only hold alphas 0 and 255.
    const IconImage icon = draw_icon(32);
    int partial = 0;
    for (std::size_t i = 3; i < icon.rgba.size(); i += 4) {
        if (icon.rgba[i] != 0 && icon.rgba[i] != 255) ++partial;
    }
    EXPECT_GE(partial, 8);
}

TEST(IconImage, TransparentPixelsCarryNoStrayColour) {
    // Straight alpha: a fully transparent pixel is black, so that scaling the icon does not bleed
    // colour into its surroundings.
    const IconImage icon = draw_icon(48);
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        if (icon.rgba[i + 3] == 0) {
            ASSERT_EQ(icon.rgba[i] + icon.rgba[i + 1] + icon.rgba[i + 2], 0) << "pixel " << i / 4;
        }
    }
}

}  // namespace
}  // namespace pyrelite
