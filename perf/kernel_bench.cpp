// The kernel's speed on the benchmark scene: whole full-quality tiles (128 samples, depth 50) from
// the three kinds of region the image holds, and the rate of single paths through ray_color.
//
//   build/perf/kernel_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <vector>

#include "render/scene.h"

namespace pyrelite {
namespace {

const Scene& benchmark_scene() {
    static const Scene scene = build_benchmark_scene();
    return scene;
}

// Tile indexes of the standard 60 x 34 grid: the sky at the top, the centre (glass, metal, light), the
// ground at the bottom.
void BM_FullQualityTile(benchmark::State& state) {
    const Scene& scene = benchmark_scene();
    const int index = static_cast<int>(state.range(0));
    const int x = (index % 60) * 32, y = (index / 60) * 32;
    std::vector<std::uint8_t> frame(1920 * 1080 * 4);
    for (auto _ : state) {
        render_tile(frame.data(), 1920, 1080, x, y, 32, std::min(32, 1080 - y), 128, 50, scene.camera,
                    scene.world, 42u + 7919u * static_cast<std::uint32_t>(index));
        benchmark::ClobberMemory();
    }
    state.counters["samples/s"] = benchmark::Counter(32.0 * std::min(32, 1080 - y) * 128 * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullQualityTile)->ArgName("tile")->Arg(0)->Arg(990)->Arg(1990)->Unit(benchmark::kMillisecond);

// Paths through the middle of the image, each with its own jitter, as render_tile draws them.
void BM_RayColorPath(benchmark::State& state) {
    const Scene& scene = benchmark_scene();
    const Camera& camera = scene.camera;
    Rng rng(42);
    double sink = 0.0;
    for (auto _ : state) {
        const double oy = uniform01(rng) - 0.5;
        const double ox = uniform01(rng) - 0.5;
        const Vec3 sample = camera.origin_pixel + (960 + ox) * camera.step_u + (540 + oy) * camera.step_v;
        sink += ray_color(Ray{camera.eye, sample - camera.eye}, scene.world, 50, rng).x;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RayColorPath);

}  // namespace
}  // namespace pyrelite

BENCHMARK_MAIN();
