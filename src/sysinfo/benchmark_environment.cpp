/*
 * Reads the frequency governors and load averages from Linux's files under a given root, and words
 * them for display and as warnings. Reading and warning are separate steps: the share used by
 * other programs is not measured here, so a caller has to set it in between for the busy-machine
 * warning to appear. The load averages are only shown and play no part in the warnings.
 */
#include "sysinfo/benchmark_environment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "sysinfo/cpu_topology.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// Keeps the first appearance of each governor, so processors with powersave, performance,
// powersave give "powersave", "performance". The paths joined to the root have no leading slash,
// because an absolute right-hand side would replace the root.
std::vector<std::string> read_governors(const std::filesystem::path& root) {
    std::vector<std::string> governors;
    for (const int number : cpu_numbers(root)) {
        const auto text = read_text_file(root / "sys/devices/system/cpu" / ("cpu" + std::to_string(number)) /
                                         "cpufreq/scaling_governor");
        // A processor without a readable governor is passed over, so the others still count.
        if (!text) continue;
        const std::string governor(trim_blanks(*text));
        if (governor.empty()) continue;
        if (std::find(governors.begin(), governors.end(), governor) == governors.end()) {
            governors.push_back(governor);
        }
    }
    return governors;
}

// "0.17 0.12 0.05 1/121 4929": the first three fields.
std::optional<std::array<double, 3>> read_load_average(const std::filesystem::path& root) {
    // All or nothing: a file with fewer than three usable numbers gives no averages instead of
    // some left at zero.
    const auto text = read_text_file(root / "proc/loadavg");
    if (!text) return std::nullopt;
    std::array<double, 3> averages{};
    const char* cursor = text->data();
    const char* const end = text->data() + text->size();
    for (double& average : averages) {
        while (cursor != end && *cursor == ' ') ++cursor;
        // from_chars does not skip blanks itself, hence the loop before it. It does accept "inf",
        // "nan" and a minus sign, which the next test refuses. In "0.17 0.12 0.05 1/121 4929" the
        // third pass stops after 0.05 and the rest is never looked at.
        const auto [next, error] = std::from_chars(cursor, end, average);
        if (error != std::errc{} || !std::isfinite(average) || average < 0.0) return std::nullopt;
        cursor = next;
    }
    return averages;
}

}  // namespace

// Fills these three members only; the others' share, the virtual machine, the emulation and the
// energy meter keep their unknown defaults.
BenchmarkEnvironment read_benchmark_environment(const std::filesystem::path& root,
                                                std::int32_t logical_threads) {
    BenchmarkEnvironment environment;
    environment.governors = read_governors(root);
    environment.load_average = read_load_average(root);
    environment.logical_threads = logical_threads;
    return environment;
}

std::vector<std::string> environment_warnings(const BenchmarkEnvironment& environment, WarnedOf what) {
    std::vector<std::string> warnings;
    for (const std::string& governor : environment.governors) {
        // With "performance" and "powersave" both present, the first is passed over and the
        // warning names "powersave".
        if (governor == "performance") continue;
        warnings.push_back("the CPU frequency governor is \"" + governor +
                           "\", not \"performance\": the clock follows the load, so " +
                           (what == WarnedOf::scored_run  ? "scores vary from run to run"
                            : what == WarnedOf::timed_run ? "times vary from run to run"
                                                          : "the tile rate varies with it"));
        break;  // one line says it; governors_text lists them all
    }
    // An unmeasured share gives no warning. The limit is inclusive: exactly 0.5 warns, as "50 %".
    if (environment.others_busy_share && *environment.others_busy_share >= busy_share_of_others) {
        char text[240];
        // snprintf cuts the text at 239 characters, so a longer wording needs a larger buffer.
        std::snprintf(text, sizeof text,
                      "the machine is already busy (other programs used %.0f %% of its %d logical "
                      "processors just now): %s",
                      100.0 * *environment.others_busy_share, static_cast<int>(environment.logical_threads),
                      what == WarnedOf::scored_run  ? "the score will be lower than the machine can do"
                      : what == WarnedOf::timed_run ? "the run will take longer than the machine needs"
                                                    : "the test's tile rate will be lower, and its workers may not "
                                                      "load every processor fully");
        warnings.emplace_back(text);
    }
    return warnings;
}

std::string governors_text(const std::vector<std::string>& governors) {
    if (governors.empty()) return "N/A";
    std::string text;
    for (const std::string& governor : governors) {
        // The separator goes before every name but the first, so none trails at the end.
        if (!text.empty()) text += ", ";
        text += governor;
    }
    return text;
}

std::string load_average_text(const std::optional<std::array<double, 3>>& load_average) {
    if (!load_average) return "N/A";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", (*load_average)[0], (*load_average)[1],
                  (*load_average)[2]);
    return text;
}

}  // namespace pyrelite
