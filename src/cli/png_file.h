#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pyrelite {

// Writes an RGBA8 image as PNG. Returns false when the file cannot be written.
bool write_png(const std::string& path, std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height);

}  // namespace pyrelite
