// The standard benchmark: its fixed configuration and the known digests of the image it renders.
//
// Every correct build renders the standard image bit for bit. A run whose image differs from the
// reference was computed wrongly (a faulty build, an unstable machine), so its time means nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/records.h"

namespace pyrelite {

// 1920 x 1080, 128 samples, depth 50, tiles of 32, with the given number of workers.
BenchmarkConfig standard_config(std::int32_t threads);

// True when `config` renders the standard image (whatever its thread count).
bool renders_standard_image(const BenchmarkConfig& config);

// The reference digest of one tile of the standard image: SHA-256 of the tile's own rows.
struct GoldenTile {
    std::int32_t index, x, y, width, height;
    std::string_view sha256;
};

std::span<const GoldenTile> standard_tile_digests();  // 2040 tiles, in index order
std::string_view standard_image_digest();             // SHA-256 of the whole RGBA frame

// SHA-256 of one rectangle of an RGBA frame of `frame_width` pixels a row: its rows top to bottom.
std::string tile_digest(std::span<const std::uint8_t> frame, std::int32_t frame_width, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height);

// The outcome of checking a rendered standard image (or some of its tiles) against the reference.
struct ImageCheck {
    std::string image_sha256;                    // digest of the whole frame as rendered
    std::vector<std::int32_t> checked_tiles;     // the tiles compared, in index order
    std::vector<std::int32_t> mismatched_tiles;  // those that differ from the reference
    bool verified() const { return !checked_tiles.empty() && mismatched_tiles.empty(); }
};

// Checks a frame of the standard image. With `tiles` empty the whole image was rendered and every
// tile is checked; otherwise only the listed tiles were rendered and only they are compared.
ImageCheck check_standard_image(std::span<const std::uint8_t> frame, std::span<const std::int32_t> tiles);

}  // namespace pyrelite
