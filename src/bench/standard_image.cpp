/*
 * Describes the standard image and checks frames against a reference, by digest. check_image
 * digests the whole frame first and goes down to single tiles only when that digest differs or
 * when just some tiles were rendered. The functions with "standard" in their names pass
 * standard_reference() to the general ones, so both follow the same rules.
 */
#include "bench/standard_image.h"

#include "bench/sha256.h"

namespace pyrelite {

BenchmarkConfig standard_config(std::int32_t threads) {
    BenchmarkConfig config = standard_benchmark;
    config.threads = threads;
    return config;
}

const ImageReference& standard_reference() {
    // Built on the first call, which C++ makes safe from several threads, and kept until the
    // program ends, so the returned reference stays valid.
    static const ImageReference reference{standard_config(1), standard_image_digest(), standard_tile_digests()};
    return reference;
}

bool renders_reference_image(const BenchmarkConfig& c, const ImageReference& reference) {
    const BenchmarkConfig& r = reference.config;
    return c.samples == r.samples && c.max_depth == r.max_depth && c.tile_size == r.tile_size && c.width == r.width &&
           c.height == r.height;
}

bool renders_standard_image(const BenchmarkConfig& config) {
    return renders_reference_image(config, standard_reference());
}

std::string tile_digest(std::span<const std::uint8_t> frame, std::int32_t frame_width, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height) {
    Sha256 hash;
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(width);
    for (std::int32_t row = y; row < y + height; ++row) {
        // Widened before multiplying, so that a large frame cannot overflow 32 bits. In a frame
        // 1920 wide, the tile at x 32, y 32 starts at byte 4 * (32 * 1920 + 32) = 245,888.
        const std::size_t offset = 4 * (static_cast<std::size_t>(row) * frame_width + x);
        hash.update(frame.subspan(offset, row_bytes));
    }
    return to_hex(hash.finish());
}

ImageCheck check_image(std::span<const std::uint8_t> frame, const ImageReference& reference,
                       std::span<const std::int32_t> tiles) {
    ImageCheck check;
    check.image_sha256 = sha256_hex(frame);
    const auto golden = reference.tiles;
    const std::int32_t width = reference.config.width;
    // A standard frame has 4 * 1920 * 1080 = 8,294,400 bytes. Any other size returns with no tile
    // checked, so verified() is false, and the tile offsets below never reach past the frame.
    if (frame.size() != std::size_t{4} * static_cast<std::size_t>(width) * reference.config.height) return check;

    auto compare = [&](const GoldenTile& tile) {
        check.checked_tiles.push_back(tile.index);
        if (tile_digest(frame, width, tile.x, tile.y, tile.width, tile.height) != tile.sha256) {
            check.mismatched_tiles.push_back(tile.index);
        }
    };
    if (tiles.empty()) {
        if (check.image_sha256 == reference.image_sha256) {
            // The whole digest vouches for each tile, so they are listed as checked without being
            // digested one by one.
            for (const GoldenTile& tile : golden) check.checked_tiles.push_back(tile.index);
        } else {
            for (const GoldenTile& tile : golden) compare(tile);  // name the tiles that differ
        }
    } else {
        for (std::int32_t index : tiles) {
            // An index outside the reference is skipped and not listed as checked; if no listed
            // index is valid, verified() is false.
            if (index >= 0 && static_cast<std::size_t>(index) < golden.size()) compare(golden[index]);
        }
    }
    return check;
}

ImageCheck check_standard_image(std::span<const std::uint8_t> frame, std::span<const std::int32_t> tiles) {
    return check_image(frame, standard_reference(), tiles);
}

}  // namespace pyrelite
