/*
 * Words what people read before and after a run, and builds the record scripts read. A finished
 * run arrives as a RunReport; print_report and run_result_of both take the score, the image check
 * and the suspension from its verdict, so the text and the record agree on which of them exist.
 * The functions keep no state between calls: they write to the given stream or return a value.
 */
#include "cli/run_report.h"

#include <cstdio>

#include "bench/standard_image.h"
#include "cli/progress.h"
#include "history/past_runs.h"
#include "pyrelite_version.h"
#include "text/count_text.h"

namespace pyrelite {

// The total is the tile count of the whole image, worked out from the configuration even for a
// partial run; the number really rendered then goes in front of it as "N of ".
std::string run_title(const BenchmarkConfig& c, std::size_t tiles_rendered, bool partial) {
    const std::int64_t image_tiles = tile_count_for(c.width, c.height, c.tile_size);
    char text[200];
    std::snprintf(text, sizeof text, "%s run: %d thread%s, %d x %d, %d samples, depth %d, ",
                  title_name(run_type_for(c.threads)), c.threads, c.threads == 1 ? "" : "s", c.width, c.height,
                  c.samples, c.max_depth);
    std::string title = text;
    if (partial) title += std::to_string(tiles_rendered) + " of ";
    title += count_text(image_tiles, "tile");
    return title;
}

void print_report(const RunReport& r, std::ostream& human) {
    const RunVerdict& v = r.verdict;
    char time_text[64];
    std::snprintf(time_text, sizeof time_text, "%.3f s", r.result.time_seconds);
    human << "  type      " << stored_name(r.result.type) << '\n'
          << "  threads   " << r.result.threads << '\n'
          << "  time      " << time_text;
    // The test uses the unrounded time: 75 s also gets its duration in parentheses, while 59.9996
    // s prints as "60.000 s" without one.
    if (r.result.time_seconds >= 60.0) human << " (" << format_duration(r.result.time_seconds) << ')';
    human << '\n';
    if (v.scored()) {
        // A score compares only with scores of the same version, which may measure other work.
        human << "  score     " << r.result.score << " (Pyrelite " << program_version << ")\n";
    } else {
        human << "  score     none: " << no_score_text(v) << '\n';
    }
    human << "  date      " << r.result.date << '\n' << "  sha256    " << v.image.image_sha256 << '\n';
    // A run that was not compared is settled first, so that it is reported neither as matching nor
    // as differing.
    if (!v.compared) {
        human << "  verified  not checked: no reference exists for a custom configuration\n";
    } else if (v.image.verified()) {
        human << "  verified  yes: " << (r.partial ? "every rendered tile matches" : "the image matches")
              << " the reference bit for bit\n";
    } else {
        // The sentence agrees in number with what it rejects: "the time means nothing" for a
        // partial run, "the time and score mean nothing" for a whole one.
        human << "  verified  NO: " << v.image.mismatched_tiles.size() << " tile(s) differ from the reference: "
              << format_tile_list(v.image.mismatched_tiles, 20) << '\n'
              << "This machine or this build computed wrong results; the time"
              << (r.partial ? "" : " and score") << " mean" << (r.partial ? "s" : "") << " nothing.\n";
    }
    if (v.suspended()) {
        human << "The machine was suspended during the run: its time is not the processor's. Nothing was recorded.\n";
    }
    if (const std::string energy = energy_line(r.conditions); !energy.empty()) human << energy << '\n';
    for (const std::string& note : run_condition_notes(r.conditions)) human << note << '\n';
}

// Fields that sit behind an if (the processor limit, the score, the check, the suspended time)
// keep RunResult's own default when the fact does not exist; a new conditional fact should follow
// the same pattern.
RunResult run_result_of(const RunReport& r, const UsableProcessors& processors, const SystemInfo& system) {
    const RunVerdict& v = r.verdict;
    RunResult result;
    result.version = program_version;
    result.type = r.result.type;
    result.threads = r.result.threads;
    result.logical_threads = processors.machine;
    result.usable_processors = processors.count;
    if (processors.limited()) result.processor_limit = processors.limit;
    result.time_seconds = r.result.time_seconds;
    if (v.scored()) result.score = r.result.score;
    result.date = r.result.date;
    result.sha256 = v.image.image_sha256;
    // Left unset when nothing was compared, so that "not checked" is not written down as a failed
    // check; custom below is the other side of the same flag.
    if (v.compared) result.verified = v.image.verified();
    result.mismatched_tiles = v.image.mismatched_tiles;
    result.custom = !v.compared;
    result.partial = r.partial;
    result.tiles_rendered = static_cast<std::int64_t>(r.tiles_rendered);
    result.kept_awake = r.kept_awake;
    if (v.suspended()) result.suspended_seconds = v.suspended_seconds;
    result.soak_seconds = r.soak_seconds;
    result.cooldown_seconds = r.cooldown_seconds;
    result.config = r.config;
    result.system = system;
    result.environment = run_environment(r.virtual_machine, r.emulation, r.conditions);
    return result;
}

// Looks up the latest like run for each standard configuration. Two hits read "the A run took X
// and the B run Y": the verb goes only to the first, while the list is still empty. At most two
// runs are named.
std::string run_opening_line(const std::vector<BenchmarkConfig>& configs, bool partial,
                             const std::vector<HistoryEntry>& history, std::string_view cpu) {
    std::string line = "Ctrl-C cancels.";
    if (partial) return line;
    std::vector<std::string> took;
    for (const BenchmarkConfig& config : configs) {
        if (!renders_standard_image(config)) continue;
        const RunType type = run_type_for(config.threads);
        if (const auto last = latest_run_like(history, type, config.threads, cpu)) {
            took.push_back("the " + std::string(display_name(type)) + " run " + (took.empty() ? "took " : "") +
                           format_duration(last->time_seconds));
        }
    }
    if (took.empty()) return line;
    line += " Last time on this machine " + took[0];
    if (took.size() > 1) line += " and " + took[1];
    return line + ".";
}

}  // namespace pyrelite
