#include "app/icon_file.h"

#include <stdexcept>

namespace pyrelite {

namespace {

constexpr std::size_t directory_header_bytes = 6;
constexpr std::size_t directory_entry_bytes = 16;
constexpr std::size_t bitmap_header_bytes = 40;

// Icon files are little-endian throughout.
void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

std::size_t mask_row_bytes(int size) { return static_cast<std::size_t>((size + 31) / 32) * 4; }

std::size_t image_bytes(int size) {
    const auto rows = static_cast<std::size_t>(size);
    return bitmap_header_bytes + rows * rows * 4 + rows * mask_row_bytes(size);
}

// One image as the bitmap an icon file holds: a header whose height counts the colour rows and the
// mask rows together, the colours bottom row first in blue, green, red, alpha order, then the mask.
void put_bitmap(std::vector<std::uint8_t>& out, const IconImage& image) {
    const int size = image.size;
    put32(out, bitmap_header_bytes);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size) * 2);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // uncompressed
    put32(out, static_cast<std::uint32_t>(image_bytes(size) - bitmap_header_bytes));
    for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and palette: unused
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(mask_row_bytes(size), 0);
        for (int x = 0; x < size; ++x) {
            if (image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<std::uint8_t> encode_icon_file(const std::vector<IconImage>& images) {
    if (images.empty()) throw std::invalid_argument("an icon file needs at least one image");
    for (const IconImage& image : images) {
        if (image.size < 1 || image.size > 256 ||
            image.rgba.size() != static_cast<std::size_t>(image.size) * image.size * 4) {
            throw std::invalid_argument("icon images must be square RGBA images of 1 to 256 pixels");
        }
    }
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(images.size()));
    std::size_t offset = directory_header_bytes + directory_entry_bytes * images.size();
    for (const IconImage& image : images) {
        const auto side = static_cast<std::uint8_t>(image.size == 256 ? 0 : image.size);  // 0 stands for 256
        out.insert(out.end(), {side, side, 0, 0});  // no palette, reserved
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(image_bytes(image.size)));
        put32(out, static_cast<std::uint32_t>(offset));
        offset += image_bytes(image.size);
    }
    for (const IconImage& image : images) put_bitmap(out, image);
    return out;
}

}  // namespace pyrelite
