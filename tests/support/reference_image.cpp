/*
 * Renders a configuration to the end and turns the frame into digests, one of the whole image and
 * one for each tile, which are then presented together as a reference. The engine works in the
 * background and is polled until it stops.
 */
#include "support/reference_image.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "bench/engine.h"
#include "bench/sha256.h"

namespace pyrelite::testing {

std::vector<std::uint8_t> render_frame(const BenchmarkConfig& config) {
    BenchmarkEngine engine;
    engine.start(config);
    while (engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!engine.has_result()) throw std::runtime_error("the reference run failed: " + engine.run_error());
    const std::uint8_t* pixels = engine.pixels();
    return {pixels, pixels + std::size_t{4} * config.width * config.height};
}

OwnedReference::OwnedReference(const BenchmarkConfig& config, const std::vector<std::uint8_t>& frame)
    : image_sha256_(sha256_hex(frame)) {
    const std::vector<Tile> tiles = build_tiles(config.width, config.height, config.tile_size);
    tile_sha256_.reserve(tiles.size());  // the views below point into these strings
    for (const Tile& t : tiles) {
        tile_sha256_.push_back(tile_digest(frame, config.width, t.x, t.y, t.width, t.height));
        // A reallocation would move short strings, whose characters can lie inside the string
        // object itself, and leave earlier views dangling.
        tiles_.push_back(GoldenTile{t.index, t.x, t.y, t.width, t.height, tile_sha256_.back()});
    }
    // Taken last, when tiles_ has stopped growing.
    view_ = ImageReference{config, image_sha256_, tiles_};
}

}  // namespace pyrelite::testing
