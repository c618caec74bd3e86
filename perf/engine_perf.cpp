// How much the engine costs on top of the kernel's own work, and how close its workers come to the
// machine's limit when they render side by side.
//
// Both sides of each figure are measured in the same run, in rounds whose order rotates, each in
// fresh processes, because the machine is shared and its speed drifts. A round in which other
// programs used the machine is marked disturbed and left out of the summary:
//   overhead  engine with 1 worker / the same tiles rendered back to back with render_tile in one
//             thread, minus 1 (aim: at most 1 %)
//   scaling   engine throughput with N workers / the throughput of N separate processes that each
//             render the whole tile set with 1 worker at the same time (aim: at least 97 %). The
//             processes share nothing, so they show what N cores can do on this work.
//
// Usage: engine_perf [--width W] [--height H] [--tile T] [--samples S] [--depth D] [--workers N]
//                    [--rounds R]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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
    BenchmarkConfig config{.samples = 8, .max_depth = 50, .tile_size = 16, .threads = 1, .width = 480, .height = 272};
    std::int32_t workers = logical_processor_count();
    int rounds = 5;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--width") options.config.width = value;
        else if (name == "--height") options.config.height = value;
        else if (name == "--tile") options.config.tile_size = value;
        else if (name == "--samples") options.config.samples = value;
        else if (name == "--depth") options.config.max_depth = value;
        else if (name == "--workers") options.workers = value;
        else if (name == "--rounds") options.rounds = value;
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

// The kernel alone: the same tiles, seeds and order as the engine, on one thread, timed like the
// engine times a run (after the tile list is built). Scene building is left out on this side; in
// the engine it is timed, and it takes well under a millisecond.
//
// It runs on a thread of its own, like an engine worker, so that its scene comes from a fresh
// thread's heap arena as the worker's does. Where the scene's objects fall relative to cache lines
// moves the kernel's speed by a few per cent; that must not pass for the engine's cost.
Timed render_back_to_back(const BenchmarkConfig& config) {
    Timed result;
    std::thread([&config, &result] {
        auto scene = std::make_unique<Scene>(build_benchmark_scene());
        scene->camera.image_width = config.width;
        scene->camera.image_height = config.height;
        scene->camera.prepare();
        const std::vector<Tile> tiles = build_tiles(config.width, config.height, config.tile_size);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(config.width) * config.height * 4, 0);

        const auto begin = std::chrono::steady_clock::now();
        for (const Tile& tile : tiles) {
            render_tile(frame.data(), config.width, config.height, tile.x, tile.y, tile.width, tile.height,
                        config.samples, config.max_depth, scene->camera, scene->world, tile_seed(tile.index));
        }
        const auto end = std::chrono::steady_clock::now();
        result = timed(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count(), frame);
    }).join();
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

// Above this share of the machine taken by other programs, a round is too disturbed to count.
constexpr double kQuietLimit = 0.03;

struct Round {
    double kernel = 0, engine_one = 0, engine_all = 0, processes = 0;
    double others_share = 0;  // the most any of its four measurements saw
    double overhead() const { return engine_one / kernel - 1.0; }
};

double scaling(const Round& round, int workers) {
    return round.processes / (workers * round.engine_all);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

int run(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    BenchmarkConfig one = options.config;
    BenchmarkConfig all = options.config;
    all.threads = options.workers;
    if (const std::string error = config_error(all); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const auto tiles = tile_count_for(one.width, one.height, one.tile_size);
    std::printf("%d x %d, %lld tiles of %d, %d samples, depth %d; %d workers; %d rounds\n", one.width,
                one.height, static_cast<long long>(tiles), one.tile_size, one.samples, one.max_depth,
                options.workers, options.rounds);
    std::printf("load average before: %s\n\n", load_average().c_str());
    std::printf("round   kernel s  engine(1) s  engine(%d) s  %d procs s   overhead   scaling   others\n",
                options.workers, options.workers);

    std::vector<Round> rounds;
    std::string image;
    bool images_agree = true;
    for (int r = 0; r < options.rounds; ++r) {
        Round round;
        // Rotate the order so that a slow spell of the machine does not always hit the same side.
        for (int step = 0; step < 4; ++step) {
            Timed side;
            switch ((step + r) % 4) {
                case 0: side = in_fresh_processes(1, [&] { return render_back_to_back(one); }); round.kernel = side.seconds; break;
                case 1: side = in_fresh_processes(1, [&] { return run_engine(one); }); round.engine_one = side.seconds; break;
                case 2: side = in_fresh_processes(1, [&] { return run_engine(all); }); round.engine_all = side.seconds; break;
                case 3: side = in_fresh_processes(options.workers, [&] { return run_engine(one); }); round.processes = side.seconds; break;
            }
            round.others_share = std::max(round.others_share, side.others_share);
            if (image.empty()) image = side.digest;
            images_agree = images_agree && image == side.digest;
        }
        rounds.push_back(round);
        std::printf("%5d  %9.3f  %11.3f  %11.3f  %10.3f  %+8.2f %%  %7.2f %%  %5.1f %%%s\n", r + 1, round.kernel,
                    round.engine_one, round.engine_all, round.processes, 100.0 * round.overhead(),
                    100.0 * scaling(round, options.workers), 100.0 * round.others_share,
                    round.others_share > kQuietLimit ? "  disturbed" : "");
        std::fflush(stdout);
    }

    // Only rounds in which other programs left the machine alone count, unless there are none. Of
    // those, the fastest time of each side is the one least disturbed.
    std::vector<Round> quiet;
    for (const Round& round : rounds) {
        if (round.others_share <= kQuietLimit) quiet.push_back(round);
    }
    const bool all_disturbed = quiet.empty();
    if (all_disturbed) quiet = rounds;
    Round best = quiet.front();
    std::vector<double> overheads, scalings;
    for (const Round& round : quiet) {
        best.kernel = std::min(best.kernel, round.kernel);
        best.engine_one = std::min(best.engine_one, round.engine_one);
        best.engine_all = std::min(best.engine_all, round.engine_all);
        best.processes = std::min(best.processes, round.processes);
        overheads.push_back(round.overhead());
        scalings.push_back(scaling(round, options.workers));
    }
    std::printf("\n%zu of %zu rounds were quiet (other programs under %.0f %% of the machine)%s\n",
                all_disturbed ? 0 : quiet.size(), rounds.size(), 100.0 * kQuietLimit,
                all_disturbed ? "; the figures below use all rounds and are NOT reliable" : "");
    std::printf("best   %9.3f  %11.3f  %11.3f  %10.3f  %+8.2f %%  %7.2f %%\n", best.kernel, best.engine_one,
                best.engine_all, best.processes, 100.0 * best.overhead(), 100.0 * scaling(best, options.workers));
    std::printf("median of the rounds' ratios:                                 %+8.2f %%  %7.2f %%\n",
                100.0 * median(overheads), 100.0 * median(scalings));
    std::printf("\nharness overhead (engine, 1 worker, vs render_tile back to back): %+.2f %%  (aim: at most +1 %%)\n",
                100.0 * best.overhead());
    std::printf("scaling (engine, %d workers, vs %d separate processes):            %.2f %%  (aim: at least 97 %%)\n",
                options.workers, options.workers, 100.0 * scaling(best, options.workers));
    std::printf("the machine's own limit: %d processes at once take %.2fx the time of one alone\n", options.workers,
                best.processes / best.kernel);
    std::printf("images: %s\n", images_agree ? "identical on every side" : "DIFFERENT between sides");
    std::printf("load average after: %s\n", load_average().c_str());
    return images_agree ? 0 : 1;
}

}  // namespace
}  // namespace pyrelite

int main(int argc, char** argv) {
    return pyrelite::run(argc, argv);
}
