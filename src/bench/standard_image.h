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

// The benchmark as it is scored: 1920 x 1080 pixels, 128 samples per pixel, up to 50 bounces, in
// tiles of 32 x 32 (60 columns by 34 rows, the last row 24 pixels high: 2040 tiles). Every other
// part takes these figures from here; the thread count is each run's own.
inline constexpr BenchmarkConfig standard_benchmark{
    .samples = 128, .max_depth = 50, .tile_size = 32, .threads = 1, .width = 1920, .height = 1080};
inline constexpr std::int32_t standard_tile_columns =
    (standard_benchmark.width + standard_benchmark.tile_size - 1) / standard_benchmark.tile_size;
inline constexpr std::int32_t standard_tile_rows =
    (standard_benchmark.height + standard_benchmark.tile_size - 1) / standard_benchmark.tile_size;

// The standard benchmark with the given number of workers.
BenchmarkConfig standard_config(std::int32_t threads);

// True when `config` renders the standard image (whatever its thread count).
bool renders_standard_image(const BenchmarkConfig& config);

// The reference digest of one tile of an image: SHA-256 of the tile's own rows.
struct GoldenTile {
    std::int32_t index, x, y, width, height;
    std::string_view sha256;
};

std::span<const GoldenTile> standard_tile_digests();  // 2040 tiles, in index order
std::string_view standard_image_digest();             // SHA-256 of the whole RGBA frame

// What a correct build renders for one configuration: the digests of the whole frame and of every
// tile. The benchmark has one, compiled in from data/golden; tests make their own for tiny images.
// It refers to digests it does not own.
struct ImageReference {
    BenchmarkConfig config;  // the image described; its thread count plays no part
    std::string_view image_sha256;
    std::span<const GoldenTile> tiles;  // every tile, in index order
};

const ImageReference& standard_reference();

// True when `config` renders the image `reference` describes, whatever its thread count.
bool renders_reference_image(const BenchmarkConfig& config, const ImageReference& reference);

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

// Checks a frame against `reference`. With `tiles` empty the whole image was rendered: it matches
// when the whole frame's digest does, and otherwise every tile is compared to name those that differ.
// With `tiles` listed only they were rendered and only they are compared. A frame of the wrong size
// matches nothing.
ImageCheck check_image(std::span<const std::uint8_t> frame, const ImageReference& reference,
                       std::span<const std::int32_t> tiles);

// check_image against the standard reference.
ImageCheck check_standard_image(std::span<const std::uint8_t> frame, std::span<const std::int32_t> tiles);

}  // namespace pyrelite
