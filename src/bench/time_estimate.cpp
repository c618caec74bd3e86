#include "bench/time_estimate.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "bench/standard_image.h"

namespace pyrelite {
namespace {

constexpr std::uint32_t standard_tile_cost_table[] = {
#include "bench/standard_tile_costs.inc"
};

// The standard image's tiling, which the table follows.
constexpr std::int32_t image_width = standard_benchmark.width, image_height = standard_benchmark.height;
constexpr std::int32_t tile_edge = standard_benchmark.tile_size;
constexpr std::int32_t tile_columns = standard_tile_columns, tile_rows = standard_tile_rows;
static_assert(std::size(standard_tile_cost_table) == std::size_t{tile_columns} * tile_rows);

// The cost of one pixel of standard tile (column, row).
double standard_cost_per_pixel(std::int32_t column, std::int32_t row) {
    const std::int32_t width = std::min(tile_edge, image_width - column * tile_edge);
    const std::int32_t height = std::min(tile_edge, image_height - row * tile_edge);
    return standard_tile_cost_table[row * tile_columns + column] / double(width * height);
}

// The average cost per pixel of the standard image over the rectangle [x0, x1) x [y0, y1) of its
// pixels, clipped to the image. A rectangle entirely beside the image (the edges of a wider picture)
// takes the nearest strip of it.
double standard_cost_per_pixel(double x0, double x1, double y0, double y1) {
    auto clip = [](double& low, double& high, double limit) {
        low = std::clamp(low, 0.0, limit - 1.0);
        high = std::clamp(high, low + 1.0, limit);
    };
    clip(x0, x1, image_width);
    clip(y0, y1, image_height);
    double weighted = 0.0, area = 0.0;
    for (auto row = std::int32_t(y0 / tile_edge); row < tile_rows && row * tile_edge < y1; ++row) {
        const double overlap_y = std::min(y1, double(row * tile_edge + tile_edge)) - std::max(y0, double(row * tile_edge));
        for (auto column = std::int32_t(x0 / tile_edge); column < tile_columns && column * tile_edge < x1; ++column) {
            const double overlap_x =
                std::min(x1, double(column * tile_edge + tile_edge)) - std::max(x0, double(column * tile_edge));
            if (overlap_x <= 0.0 || overlap_y <= 0.0) continue;
            weighted += overlap_x * overlap_y * standard_cost_per_pixel(column, row);
            area += overlap_x * overlap_y;
        }
    }
    return area > 0.0 ? weighted / area : 0.0;
}

// The cost of tile `index` of an image of `config`: its pixels times the cost per pixel of the same
// part of the picture in the standard image. The camera keeps its vertical field of view, so the
// picture scales with the height and a wider image shows more at the sides.
double tile_cost(const BenchmarkConfig& config, std::int64_t index) {
    const std::int64_t columns = (config.width + config.tile_size - 1) / config.tile_size;
    const std::int64_t x = index % columns * config.tile_size, y = index / columns * config.tile_size;
    const std::int64_t width = std::min<std::int64_t>(config.tile_size, config.width - x);
    const std::int64_t height = std::min<std::int64_t>(config.tile_size, config.height - y);
    const double scale = double(image_height) / config.height;
    auto standard_x = [&](std::int64_t px) { return image_width / 2.0 + (px - config.width / 2.0) * scale; };
    const double per_pixel = standard_cost_per_pixel(standard_x(x), standard_x(x + width), y * scale,
                                                     (y + height) * scale);
    return per_pixel * double(width * height);
}

}  // namespace

std::span<const std::uint32_t> standard_tile_costs() { return standard_tile_cost_table; }

std::vector<double> run_tile_costs(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles) {
    std::vector<double> costs;
    if (config.width < 1 || config.height < 1 || config.tile_size < 1) return costs;
    if (only_tiles.empty()) {
        const std::int64_t count = tile_count_for(config.width, config.height, config.tile_size);
        costs.reserve(static_cast<std::size_t>(count));
        for (std::int64_t index = 0; index < count; ++index) costs.push_back(tile_cost(config, index));
        return costs;
    }
    std::vector<std::int32_t> order(only_tiles.begin(), only_tiles.end());
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (std::int32_t index : order) costs.push_back(tile_cost(config, index));
    return costs;
}

double standard_tile_weight(std::int32_t index) {
    static const double average = [] {
        double total = 0.0;
        for (std::uint32_t cost : standard_tile_cost_table) total += cost;
        return total / double(std::size(standard_tile_cost_table));
    }();
    return standard_tile_cost_table[index] / average;
}

TimeLeftEstimator::TimeLeftEstimator(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles)
    : workers_(std::max(1, config.threads)) {
    const std::vector<double> costs = run_tile_costs(config, only_tiles);
    cumulative_.reserve(costs.size() + 1);
    cumulative_.push_back(0.0);
    for (double cost : costs) cumulative_.push_back(cumulative_.back() + cost);
}

double TimeLeftEstimator::fraction_done(std::int32_t tiles_done) const {
    const std::int32_t count = tile_count();
    const double total = cumulative_.back();
    if (tiles_done >= count || !(total > 0.0)) return 1.0;
    if (tiles_done <= 0) tiles_done = 0;
    const std::int32_t in_progress_end = std::min<std::int64_t>(count, std::int64_t{tiles_done} + workers_);
    const double done = cumulative_[tiles_done] + 0.5 * (cumulative_[in_progress_end] - cumulative_[tiles_done]);
    return std::clamp(done / total, 0.0, 1.0);
}

std::optional<double> TimeLeftEstimator::seconds_left(std::int32_t tiles_done, double elapsed_seconds) const {
    if (tiles_done <= 0 || tiles_done >= tile_count() || !(elapsed_seconds > 0.0)) return std::nullopt;
    const double fraction = fraction_done(tiles_done);
    if (!(fraction > 0.0) || fraction >= 1.0) return std::nullopt;
    return elapsed_seconds * (1.0 - fraction) / fraction;
}

std::string format_duration(double seconds) {
    char text[32];
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (seconds < 59.95) {  // what would round to "60.0 s" is a minute
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    const long long whole = std::max(60LL, static_cast<long long>(seconds));
    if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min %02lld s", whole / 3600, whole / 60 % 60, whole % 60);
    }
    return text;
}

}  // namespace pyrelite
