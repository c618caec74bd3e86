#include "bench/standard_image.h"

#include "bench/sha256.h"

namespace pyrelite {

namespace {
constexpr std::int32_t kWidth = 1920, kHeight = 1080, kSamples = 128, kDepth = 50, kTileSize = 32;
}

BenchmarkConfig standard_config(std::int32_t threads) {
    return BenchmarkConfig{kSamples, kDepth, kTileSize, threads, kWidth, kHeight};
}

bool renders_standard_image(const BenchmarkConfig& c) {
    return c.samples == kSamples && c.max_depth == kDepth && c.tile_size == kTileSize && c.width == kWidth &&
           c.height == kHeight;
}

std::string tile_digest(std::span<const std::uint8_t> frame, std::int32_t frame_width, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height) {
    Sha256 hash;
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(width);
    for (std::int32_t row = y; row < y + height; ++row) {
        const std::size_t offset = 4 * (static_cast<std::size_t>(row) * frame_width + x);
        hash.update(frame.subspan(offset, row_bytes));
    }
    return to_hex(hash.finish());
}

ImageCheck check_standard_image(std::span<const std::uint8_t> frame, std::span<const std::int32_t> tiles) {
    ImageCheck check;
    check.image_sha256 = sha256_hex(frame);
    const auto golden = standard_tile_digests();
    if (frame.size() != std::size_t{4} * kWidth * kHeight) return check;

    auto compare = [&](const GoldenTile& tile) {
        check.checked_tiles.push_back(tile.index);
        if (tile_digest(frame, kWidth, tile.x, tile.y, tile.width, tile.height) != tile.sha256) {
            check.mismatched_tiles.push_back(tile.index);
        }
    };
    if (tiles.empty()) {
        if (check.image_sha256 == standard_image_digest()) {
            for (const GoldenTile& tile : golden) check.checked_tiles.push_back(tile.index);
        } else {
            for (const GoldenTile& tile : golden) compare(tile);  // name the tiles that differ
        }
    } else {
        for (std::int32_t index : tiles) {
            if (index >= 0 && static_cast<std::size_t>(index) < golden.size()) compare(golden[index]);
        }
    }
    return check;
}

}  // namespace pyrelite
