#include "cli/png_file.h"

#include <stb_image_write.h>

namespace pyrelite {

bool write_png(const std::string& path, std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t{4} * width * height) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), 4 * width) != 0;
}

}  // namespace pyrelite
