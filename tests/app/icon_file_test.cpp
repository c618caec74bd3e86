#include "app/icon_file.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

unsigned read16(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return read16(bytes, at) | static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

// A square image, transparent everywhere but one opaque pixel at (x, y) in the colour 10, 20, 30.
IconImage one_pixel(int size, int x, int y) {
    IconImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
    std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;
    return image;
}

TEST(IconFile, DirectoryPointsAtEachBitmapWithItsSizeAndLength) {
    const std::vector<IconImage> images = {one_pixel(256, 0, 0), one_pixel(16, 0, 0), one_pixel(33, 0, 0)};
    const std::vector<std::uint8_t> file = encode_icon_file(images);
    ASSERT_GE(file.size(), 6u + 16 * 3);
    EXPECT_EQ(read16(file, 0), 0u);
    EXPECT_EQ(read16(file, 2), 1u);  // an icon
    EXPECT_EQ(read16(file, 4), 3u);
    std::size_t expected_offset = 6 + 16 * 3;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int size = images[i].size;
        EXPECT_EQ(file[entry], size == 256 ? 0 : size) << "image " << i;  // 0 stands for 256
        EXPECT_EQ(file[entry + 1], size == 256 ? 0 : size);
        EXPECT_EQ(read16(file, entry + 6), 32u);  // bits per pixel
        const std::uint32_t length = read32(file, entry + 8);
        const std::uint32_t offset = read32(file, entry + 12);
        EXPECT_EQ(offset, expected_offset) << "image " << i;
        // Header, colours, then a mask whose rows are padded to 4 bytes: 33 pixels take 8.
        const std::size_t mask_row = static_cast<std::size_t>((size + 31) / 32) * 4;
        EXPECT_EQ(length, 40 + static_cast<std::size_t>(size) * size * 4 + size * mask_row) << "image " << i;
        ASSERT_LE(offset + length, file.size());
        EXPECT_EQ(read32(file, offset), 40u);  // the bitmap header
        EXPECT_EQ(read32(file, offset + 8), static_cast<std::uint32_t>(2 * size));  // colour and mask rows
        expected_offset += length;
    }
    EXPECT_EQ(expected_offset, file.size());
}

TEST(IconFile, StoresColoursBottomRowFirstAsBlueGreenRedAlphaAndMasksTransparentPixels) {
    const int size = 4;
    const std::vector<std::uint8_t> file = encode_icon_file({one_pixel(size, 1, 0)});  // top row, second pixel
    const std::size_t colours = 6 + 16 + 40;
    // The top row is stored last.
    const std::size_t top_row = colours + static_cast<std::size_t>(size - 1) * size * 4;
    const std::vector<std::uint8_t> pixel(file.begin() + top_row + 4, file.begin() + top_row + 8);
    EXPECT_EQ(pixel, (std::vector<std::uint8_t>{30, 20, 10, 255}));
    EXPECT_EQ(file[colours + 3], 0);  // the bottom left pixel, stored first, is transparent
    // The mask: a set bit, most significant first, for each transparent pixel; only the opaque one clear.
    const std::size_t mask = colours + static_cast<std::size_t>(size) * size * 4;
    EXPECT_EQ(file[mask], 0xF0);               // bottom row, all four transparent
    EXPECT_EQ(file[mask + 3 * 4], 0xF0 & ~0x40);  // top row, the second pixel opaque
}

TEST(IconFile, RefusesWhatNoIconFileCanHold) {
    EXPECT_THROW(encode_icon_file({}), std::invalid_argument);
    EXPECT_THROW(encode_icon_file({IconImage{257, std::vector<std::uint8_t>(257 * 257 * 4)}}), std::invalid_argument);
    EXPECT_THROW(encode_icon_file({IconImage{4, std::vector<std::uint8_t>(4 * 3 * 4)}}), std::invalid_argument);
}

}  // namespace
}  // namespace pyrelite
