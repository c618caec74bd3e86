#include "support/result_lines.h"

#include "bench/records.h"
#include "bench/standard_image.h"

namespace pyrelite::testing {

nlohmann::json run_line(const RunLine& run) {
    const double time_seconds = 120000.0 / (run.score + 0.5);  // whose score is exactly run.score
    return nlohmann::json{
        {"version", run.version},
        {"type", run.type},
        {"threads", run.threads},
        {"logical_threads", run.threads},
        {"usable_processors", run.threads},
        {"processor_limit", nullptr},
        {"time_seconds", time_seconds},
        {"score", compute_score(time_seconds)},
        {"date", run.date},
        {"sha256", standard_image_digest()},
        {"verified", true},
        {"custom", false},
        {"partial", false},
        {"tiles_rendered", 2040},
        {"kept_awake", true},
        {"config",
         {{"samples", 128}, {"max_depth", 50}, {"tile_size", 32}, {"threads", run.threads}, {"width", 1920},
          {"height", 1080}}},
        {"system",
         {{"cpu_name", run.cpu},
          {"cores", run.threads / 2},
          {"threads", run.threads},
          {"clock_mhz", 3600},
          {"l1_cache", "32 KB x 8"},
          {"l2_cache", "1 MB x 8"},
          {"l3_cache", "32 MB"},
          {"gpu_name", "Virtio GPU"},
          {"vram_mb", nullptr},
          {"ram_mb", 32768},
          {"os_name", "Debian GNU/Linux 12 (bookworm)"},
          {"computer_name", run.computer_name}}},
        {"virtual_machine", nullptr},
        {"emulated", false},
        {"average_mhz", 3512.5}};
}

nlohmann::json history_run(const std::string& type, int score, const std::string& cpu, const std::string& date,
                           const std::string& version) {
    const double time_seconds = 120000.0 / (score + 0.5);
    nlohmann::json run{{"cpu", cpu},
                       {"date", date},
                       {"resolution_h", 1080},
                       {"resolution_w", 1920},
                       {"samples", 128},
                       {"score", compute_score(time_seconds)},
                       {"threads", type == "single" ? 1 : 2},
                       {"time_seconds", time_seconds},
                       {"type", type}};
    if (!version.empty()) run["version"] = version;
    return run;
}

std::string json_lines_text(const std::vector<nlohmann::json>& objects) {
    std::string text;
    for (const nlohmann::json& object : objects) text += object.dump() + "\n";
    return text;
}

}  // namespace pyrelite::testing
