// What the stability test costs per tile beyond rendering it (aim: under 1 % of a tile's render time).
//
// Two figures, both measured in this run:
//   check     the work the loop does after each tile (its digest against the reference, the processor
//             query), timed over many repetitions, over the median render time of the same tiles
//   loop      StressLoop with one worker against the same tile rendered again and again with render_tile,
//             time per tile, in pairs whose order alternates; the median of the pairs' ratios, minus 1.
//             On a shared machine this swings by as much as the machine's speed does (the pairs' ratios
//             show how much): it shows that nothing else hides in the loop, while the first figure is
//             the cost itself.
// One tile of spheres near the image's centre is rendered throughout, so that every repetition is
// the same work and the two sides may render different counts of it.
//
// Usage: stress_perf [--pairs P] [--tiles K] [--tile T]   (default 5 pairs of 4 renderings of tile 1050)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/records.h"
#include "bench/standard_image.h"
#include "bench/stress_loop.h"
#include "platform/current_processor.h"
#include "render/scene.h"

namespace pyrelite {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Renders `count` tiles of `order`, cyclically, on a fresh thread as a stress worker does, timing
// each tile when `tile_seconds` is given. Returns the frame.
std::vector<std::uint8_t> render_bare(const std::vector<std::int32_t>& order, std::int64_t count, double& seconds,
                                      std::vector<double>* tile_seconds = nullptr) {
    const BenchmarkConfig standard = standard_config(1);
    std::vector<std::uint8_t> frame(std::size_t{4} * standard.width * standard.height, 0);
    std::thread([&] {
        const auto begin = Clock::now();
        Scene scene = build_benchmark_scene();
        scene.camera.image_width = standard.width;
        scene.camera.image_height = standard.height;
        scene.camera.prepare();
        const std::vector<Tile> tiles = build_tiles(standard.width, standard.height, standard.tile_size);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int32_t index = order[static_cast<std::size_t>(i) % order.size()];
            const Tile& t = tiles[static_cast<std::size_t>(index)];
            const auto tile_begin = Clock::now();
            render_tile(frame.data(), standard.width, standard.height, t.x, t.y, t.width, t.height, standard.samples,
                        standard.max_depth, scene.camera, scene.world, tile_seed(index));
            if (tile_seconds) tile_seconds->push_back(seconds_since(tile_begin));
        }
        seconds = seconds_since(begin);
    }).join();
    return frame;
}

// The loop on one worker until it has checked at least `tiles`; returns the tiles it checked.
std::int64_t run_loop(const std::vector<std::int32_t>& order, std::int64_t tiles, double& seconds) {
    const auto begin = Clock::now();
    StressLoop loop(StressConfig{.workers = 1, .tile_order = order, .corrupt_tile = -1});
    while (loop.tiles_checked() < tiles) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop.stop();
    loop.wait();
    seconds = seconds_since(begin);
    if (loop.mismatch_count() != 0) {
        std::fprintf(stderr, "the stress loop found a wrong tile: this build or machine computes wrong results\n");
        std::exit(1);
    }
    return loop.tiles_checked();
}

}  // namespace
}  // namespace pyrelite

int main(int argc, char** argv) {
    using namespace pyrelite;
    int pairs = 5;
    std::int64_t per_side = 4;
    std::int32_t tile = 1050;  // row 17, column 30: spheres in the middle of the image
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--pairs") pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--tiles") per_side = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--tile") tile = std::clamp(std::atoi(argv[i + 1]), 0, 2039);
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    const std::vector<std::int32_t> order = {tile};

    // The check's own cost, on a frame rendered for real.
    double bare_seconds = 0.0;
    std::vector<double> tile_seconds;
    const std::vector<std::uint8_t> frame = render_bare(order, per_side, bare_seconds, &tile_seconds);
    constexpr int repetitions = 2000;
    const auto check_begin = Clock::now();
    int matched = 0;
    for (int r = 0; r < repetitions; ++r) {
        matched += standard_tile_matches(frame, tile) ? 1 : 0;
        matched += current_logical_processor() >= -1 ? 0 : 1;
    }
    const double check_seconds = seconds_since(check_begin) / repetitions;
    if (matched != repetitions) {
        std::fprintf(stderr, "the rendered tile differs from the reference\n");
        return 1;
    }
    const double tile_median = median(tile_seconds);
    std::printf("tile %d: median render time %.1f ms; check %.1f us\n", tile, 1e3 * tile_median, 1e6 * check_seconds);
    std::printf("check     %.4f %% of the tile's render time (aim: under 1 %%)\n", 100.0 * check_seconds / tile_median);
    std::fflush(stdout);

    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        double loop_seconds = 0.0, bare_pair_seconds = 0.0;
        std::int64_t loop_tiles = 0;
        if (p % 2 == 0) {
            loop_tiles = run_loop(order, per_side, loop_seconds);
            render_bare(order, per_side, bare_pair_seconds);
        } else {
            render_bare(order, per_side, bare_pair_seconds);
            loop_tiles = run_loop(order, per_side, loop_seconds);
        }
        const double loop_per_tile = loop_seconds / static_cast<double>(loop_tiles);
        const double bare_per_tile = bare_pair_seconds / static_cast<double>(per_side);
        ratios.push_back(loop_per_tile / bare_per_tile);
        std::printf("pair %d: loop %.1f ms per tile (%lld tiles), bare %.1f ms per tile, ratio %.4f\n", p + 1,
                    1e3 * loop_per_tile, static_cast<long long>(loop_tiles), 1e3 * bare_per_tile, ratios.back());
        std::fflush(stdout);
    }
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("loop      %+.2f %% over bare rendering (median of %d pairs; the pairs' ratios range from %.3f to "
                "%.3f, the machine's own swing)\n",
                100.0 * (median(ratios) - 1.0), pairs, *lowest, *highest);
    return 0;
}
