// What the engine adds to the design's own work, measured against a bare harness that does exactly
// that work and nothing else: the same scene, built once before the clock starts and shared by every
// thread; N plain threads that pull tile indices from one counter in tile order and render them into
// a frame; no pool, no progress counters, no tile statuses, no preview copies. Both sides time the
// same interval: starting the threads, rendering every tile and joining the threads.
//
//   overhead(N) = engine's time with N workers / bare harness's time with N threads - 1
//                 (aim: under 1 %, for 1 worker and for every logical processor)
//
// The machine is shared and its speed drifts, so the two sides run in alternating pairs (the first
// side alternates from pair to pair), each in a fresh process, and the figure is the median of the
// pairs' ratios. A pair during which other programs used the machine is marked disturbed and left
// out, unless every pair was.
//
// Wall time on a virtual machine can swing by a quarter between identical runs, which hides a 1 %
// difference under any affordable number of pairs. `--side bare|engine|scene` runs one side once in
// this process (the scene side only builds the scene, the part both sides share), so that
// perf/engine_perf.sh --instructions can count each side's instructions under callgrind: a figure
// that does not move with the machine's speed, though it cannot see cache or contention effects.
//
// Usage: engine_perf [--width W] [--height H] [--tile T] [--samples S] [--depth D] [--workers N]
//                    [--pairs P] [--side bare|engine|scene]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine.h"
#include "bench/records.h"
#include "bench/sha256.h"
#include "platform/processor_count.h"
#include "render/scene.h"

namespace pyrelite {
namespace {

struct Options {
    // Tiles of the standard size; fewer samples, so that a pair takes seconds, not minutes. Each
    // tile then costs a few milliseconds, so the engine's cost per tile weighs more here than in a
    // real run: the figure is an upper bound.
    BenchmarkConfig config{.samples = 4, .max_depth = 50, .tile_size = 32, .threads = 1, .width = 640, .height = 360};
    std::int32_t workers = logical_processor_count();
    int pairs = 7;
    std::string side;  // empty: the timed pairs
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--side") {
            options.side = argv[i + 1];
            continue;
        }
        const int value = std::atoi(argv[i + 1]);
        if (name == "--width") options.config.width = value;
        else if (name == "--height") options.config.height = value;
        else if (name == "--tile") options.config.tile_size = value;
        else if (name == "--samples") options.config.samples = value;
        else if (name == "--depth") options.config.max_depth = value;
        else if (name == "--workers") options.workers = value;
        else if (name == "--pairs") options.pairs = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    return options;
}

// CPU time the whole machine has spent busy, in seconds, from the kernel's tick counters.
double machine_busy_seconds() {
    std::ifstream file("/proc/stat");
    std::string label;
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    file >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return (user + nice + system + irq + softirq + steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpu_seconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Timed {
    double seconds = 0.0;
    char digest[65] = {};  // SHA-256 of the image, to check that every side rendered the same
    double others_share = 0.0;  // of the machine's capacity, taken by other programs meanwhile
};

Timed timed(std::int64_t nanoseconds, std::span<const std::uint8_t> image) {
    Timed result;
    result.seconds = elapsed_seconds(nanoseconds);
    const std::string digest = sha256_hex(image);
    std::memcpy(result.digest, digest.c_str(), std::min(digest.size(), sizeof result.digest - 1));
    return result;
}

// The design's work and nothing else: the scene built before the clock starts, then
// `config.threads` plain threads that take tile indices from one counter and render them.
Timed render_bare(const BenchmarkConfig& config) {
    Scene scene = build_benchmark_scene();
    scene.camera.image_width = config.width;
    scene.camera.image_height = config.height;
    scene.camera.prepare();
    const std::vector<Tile> tiles = build_tiles(config.width, config.height, config.tile_size);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(config.width) * config.height * 4, 0);
    std::atomic<std::size_t> next_tile{0};

    const auto begin = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> threads;
        for (std::int32_t t = 0; t < config.threads; ++t) {
            threads.emplace_back([&] {
                for (std::size_t i = next_tile++; i < tiles.size(); i = next_tile++) {
                    const Tile& tile = tiles[i];
                    render_tile(frame.data(), config.width, config.height, tile.x, tile.y, tile.width, tile.height,
                                config.samples, config.max_depth, scene.camera, scene.world, tile_seed(tile.index));
                }
            });
        }
    }
    const auto end = std::chrono::steady_clock::now();
    return timed(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count(), frame);
}

// On a thread of its own, as the engine's run thread builds its scene: where the scene's objects
// fall relative to cache lines (which heap arena they come from) moves the kernel's speed by a few
// per cent, and that must not pass for the engine's cost.
Timed run_bare(const BenchmarkConfig& config) {
    Timed result;
    std::thread([&] { result = render_bare(config); }).join();
    return result;
}

Timed run_engine(const BenchmarkConfig& config) {
    BenchmarkEngine engine;
    engine.start(config);
    while (engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!engine.has_result()) {
        std::fprintf(stderr, "the engine ended without a result: %s\n", engine.run_error().c_str());
        std::exit(1);
    }
    const double seconds = engine.result().time_seconds;
    const std::size_t bytes = static_cast<std::size_t>(config.width) * config.height * 4;
    Timed result = timed(0, std::span(engine.pixels(), bytes));
    result.seconds = seconds;
    return result;
}

void write_all(int fd, const void* data, std::size_t size) {
    if (write(fd, data, size) != static_cast<ssize_t>(size)) std::exit(1);
}

void read_all(int fd, void* data, std::size_t size) {
    if (read(fd, data, size) != static_cast<ssize_t>(size)) {
        std::fprintf(stderr, "a measuring process died\n");
        std::exit(1);
    }
}

// Runs `measure` in `count` fresh processes released at the same moment, and returns the slowest
// one's figure: the time by which all of the work is done. A fresh process for every measurement
// gives every side the same clean heap. This process runs no other thread, so fork is safe.
template <typename Measure>
Timed in_fresh_processes(int count, Measure measure) {
    int ready[2], go[2], done[2];
    if (pipe(ready) != 0 || pipe(go) != 0 || pipe(done) != 0) std::exit(1);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid < 0) std::exit(1);
        if (pid == 0) {
            char byte = 1;
            write_all(ready[1], &byte, 1);
            read_all(go[0], &byte, 1);
            const Timed result = measure();
            write_all(done[1], &result, sizeof result);
            _exit(0);
        }
        children.push_back(pid);
    }
    char byte = 0;
    for (int i = 0; i < count; ++i) read_all(ready[0], &byte, 1);
    const double busy_before = machine_busy_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    const std::vector<char> release(count, 1);
    write_all(go[1], release.data(), release.size());
    Timed slowest;
    for (int i = 0; i < count; ++i) {
        Timed result;
        read_all(done[0], &result, sizeof result);
        if (result.seconds >= slowest.seconds) slowest = result;
    }
    double own_cpu = 0.0;
    for (pid_t pid : children) {
        rusage usage{};
        wait4(pid, nullptr, 0, &usage);
        own_cpu += cpu_seconds(usage);
    }
    // Whatever the machine did beyond our own processes is a disturbance of this measurement.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double capacity = wall * static_cast<double>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    slowest.others_share = std::max(0.0, machine_busy_seconds() - busy_before - own_cpu) / capacity;
    for (int fd : {ready[0], ready[1], go[0], go[1], done[0], done[1]}) close(fd);
    return slowest;
}

// Above this share of the machine taken by other programs, a pair is too disturbed to count.
constexpr double quiet_limit = 0.03;

struct Pair {
    double bare = 0, engine = 0;
    double others_share = 0;  // the most either side saw
    double overhead() const { return engine / bare - 1.0; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Comparison {
    double median_overhead = 0, lowest = 0, highest = 0;
    std::size_t quiet = 0, pairs = 0;
    bool images_agree = true;
};

// `pairs` alternating pairs of the two sides with `threads` workers, each side in a fresh process.
Comparison compare_sides(BenchmarkConfig config, std::int32_t threads, int pairs) {
    config.threads = threads;
    std::printf("\n%d worker%s\npair   bare s   engine s   overhead   others\n", threads, threads == 1 ? "" : "s");
    std::vector<Pair> measured;
    std::string image;
    Comparison result;
    for (int p = 0; p < pairs; ++p) {
        Pair pair;
        for (int step = 0; step < 2; ++step) {
            const bool bare_side = (step + p) % 2 == 0;
            const Timed side = in_fresh_processes(1, [&] { return bare_side ? run_bare(config) : run_engine(config); });
            (bare_side ? pair.bare : pair.engine) = side.seconds;
            pair.others_share = std::max(pair.others_share, side.others_share);
            if (image.empty()) image = side.digest;
            result.images_agree = result.images_agree && image == side.digest;
        }
        measured.push_back(pair);
        std::printf("%4d  %7.3f  %9.3f  %+8.2f %%  %5.1f %%%s\n", p + 1, pair.bare, pair.engine, 100.0 * pair.overhead(),
                    100.0 * pair.others_share, pair.others_share > quiet_limit ? "  disturbed" : "");
        std::fflush(stdout);
    }
    std::vector<double> overheads;
    for (const Pair& pair : measured) {
        if (pair.others_share <= quiet_limit) overheads.push_back(pair.overhead());
    }
    result.quiet = overheads.size();
    result.pairs = measured.size();
    if (overheads.empty()) {
        for (const Pair& pair : measured) overheads.push_back(pair.overhead());
    }
    result.median_overhead = median(overheads);
    result.lowest = *std::min_element(overheads.begin(), overheads.end());
    result.highest = *std::max_element(overheads.begin(), overheads.end());
    return result;
}

void print_summary(std::int32_t threads, const Comparison& c) {
    std::printf("engine overhead, %3d worker%s: median %+.2f %% of %zu %s pairs (range %+.2f to %+.2f %%)  (aim: under 1 %%)%s\n",
                threads, threads == 1 ? " " : "s", 100.0 * c.median_overhead, c.quiet ? c.quiet : c.pairs,
                c.quiet ? "quiet" : "DISTURBED", 100.0 * c.lowest, 100.0 * c.highest,
                c.quiet ? "" : "  (other programs were busy in every pair: not reliable)");
}

// One side, once, in this process, with `config.threads` workers: its seconds and image digest.
int run_one_side(const std::string& side, const BenchmarkConfig& config) {
    Timed result;
    if (side == "bare") result = run_bare(config);
    else if (side == "engine") result = run_engine(config);
    else if (side == "scene") [[maybe_unused]] const Scene scene = build_benchmark_scene();
    else {
        std::fprintf(stderr, "--side must be bare, engine or scene\n");
        return 2;
    }
    std::printf("%s %.3f s %s\n", side.c_str(), result.seconds, result.digest);
    return 0;
}

int run(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    BenchmarkConfig config = options.config;
    config.threads = options.workers;
    if (const std::string error = config_error(config); !error.empty() || options.pairs < 1) {
        std::fprintf(stderr, "%s\n", error.empty() ? "--pairs must be at least 1" : error.c_str());
        return 2;
    }
    if (!options.side.empty()) return run_one_side(options.side, config);
    const auto tiles = tile_count_for(config.width, config.height, config.tile_size);
    std::printf("%d x %d, %lld tiles of %d, %d samples, depth %d; 1 and %d workers; %d pairs each\n", config.width,
                config.height, static_cast<long long>(tiles), config.tile_size, config.samples, config.max_depth,
                options.workers, options.pairs);
    std::printf("load average before: %s\n", load_average().c_str());

    const Comparison one = compare_sides(config, 1, options.pairs);
    const Comparison all = compare_sides(config, options.workers, options.pairs);
    std::printf("\n");
    print_summary(1, one);
    print_summary(options.workers, all);
    const bool images_agree = one.images_agree && all.images_agree;
    std::printf("images: %s\n", images_agree ? "identical on every side" : "DIFFERENT between sides");
    std::printf("load average after: %s\n", load_average().c_str());
    return images_agree ? 0 : 1;
}

}  // namespace
}  // namespace pyrelite

int main(int argc, char** argv) {
    return pyrelite::run(argc, argv);
}
