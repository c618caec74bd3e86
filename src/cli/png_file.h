#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pyrelite {

// The bytes of a PNG file holding an RGBA8 image; empty when it cannot be encoded.
std::string encode_png(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height);

// Writes an RGBA8 image as a PNG file at `path`, whole or not at all: the image is encoded in memory
// and replaces the file in one step, so a full disk or a crash never leaves a truncated image (nor
// damages an image already there). Only a regular file is replaced: a device, a FIFO or a folder at
// `path` is refused, and a symbolic link is followed to the file it names. Returns why it failed, or
// an empty text.
std::string write_png_file(const std::string& path, std::span<const std::uint8_t> rgba, std::int32_t width,
                           std::int32_t height);

}  // namespace pyrelite
