/*
 * Builds sample results as JSON without running the benchmark. run_line fills a whole RunResult
 * around the few values a test chooses and hands it to run_result_json; early_run_line goes the
 * same way with some of those values emptied. history_run writes its smaller object key by key
 * instead.
 */
#include "support/result_lines.h"

#include "bench/records.h"
#include "bench/standard_image.h"
#include "platform/file_io.h"

namespace pyrelite::testing {

RunEnvironment bare_metal() {
    RunEnvironment environment;
    environment.virtual_machine = "";
    environment.emulated = false;
    environment.average_mhz = 3512.5;
    return environment;
}

nlohmann::json run_line(const RunLine& run) {
    RunResult r;
    r.version = run.version;
    r.type = run.type;
    // One figure serves all three counts, so the sample run used every processor it had.
    r.threads = r.logical_threads = r.usable_processors = run.threads;
    // The added half aims at the middle between this score and the next, so rounding in the
    // division cannot tip it over. A score of 1000 gives about 119.94 s, and 120000 divided by
    // that is 1000.5 again.
    r.time_seconds = run.time_seconds.value_or(120000.0 / (run.score + 0.5));
    r.score = run.score;
    r.date = run.date;
    r.sha256 = standard_image_digest();
    r.verified = true;
    r.tiles_rendered = standard_tile_columns * standard_tile_rows;
    r.kept_awake = true;
    BenchmarkConfig config = standard_benchmark;
    config.threads = run.threads;
    r.config = config;
    // The core count is an integer division: 8 threads give 4 cores, but 1 thread gives 0.
    r.system = SystemInfo{.cpu_name = run.cpu,
                          .physical_cores = run.threads / 2,
                          .logical_threads = run.threads,
                          .base_clock_ghz = 3.6,
                          .l1_cache = "32 KB x 8",
                          .l2_cache = "1 MB x 8",
                          .l3_cache = "32 MB",
                          .gpu_name = "Virtio GPU",
                          .vram_unknown = true,
                          .ram_mb = 32768,
                          .os_name = "Debian GNU/Linux 12 (bookworm)",
                          .computer_name = run.computer_name};
    r.environment = run.environment;
    return run_result_json(r);
}

nlohmann::json history_run(const std::string& type, int score, const std::string& cpu, const std::string& date,
                           const std::string& version) {
    const double time_seconds = 120000.0 / (score + 0.5);
    // The score is computed back from the time, so the two agree in the stored run. A type other
    // than "single" gets two threads.
    nlohmann::json run{{"cpu", cpu},
                       {"date", date},
                       {"resolution_h", 1080},
                       {"resolution_w", 1920},
                       {"samples", 128},
                       {"score", compute_score(time_seconds)},
                       {"threads", type == "single" ? 1 : 2},
                       {"time_seconds", time_seconds},
                       {"type", type}};
    // An empty version leaves the key out altogether.
    if (!version.empty()) run["version"] = version;
    return run;
}

std::string json_lines_text(const std::vector<nlohmann::json>& objects) {
    std::string text;
    for (const nlohmann::json& object : objects) text += object.dump() + "\n";
    return text;
}

nlohmann::json early_run_line(int score, const std::string& cpu, const std::string& date) {
    RunLine run;
    run.score = score;
    // Set explicitly to replace the half-point default: a score of 1000 takes exactly 120 s here.
    run.time_seconds = 120000.0 / score;
    run.cpu = cpu;
    run.computer_name = "";
    run.date = date;
    run.environment = {};
    return run_line(run);
}

std::string missing_file_reason(const std::string& path) {
    std::string why_not;
    // Pieces are accepted and dropped, since only the reason for the failure is wanted.
    read_file_in_pieces(
        path, [](std::string_view) { return true; }, &why_not);
    return why_not;
}

}  // namespace pyrelite::testing
