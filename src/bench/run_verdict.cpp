/*
 * Turns a finished run into a verdict and the verdict into words. judge_run measures how long the
 * machine slept, then either only digests the frame (another configuration than the reference's)
 * or compares it with the reference, and picks a single reason when the run earns no score.
 * no_score_text later words that reason from the verdict alone, so the verdict carries the
 * mismatched tiles, the suspend's length and the emulating architecture with it.
 */
#include "bench/run_verdict.h"

#include <cstdio>

#include "bench/sha256.h"

namespace pyrelite {

std::int64_t suspended_nanoseconds(const IntervalClocks& clocks) {
    // Differences first: each clock's origin is its own, and either may be far from zero.
    const std::int64_t awake = clocks.awake_end - clocks.awake_begin;
    const std::int64_t total = clocks.total_end - clocks.total_begin;
    // Small steps in either clock can leave the awake span the longer one; that counts as no
    // sleep. Spans of 60 s awake and 90 s in total give 30,000,000,000 ns.
    return total > awake ? total - awake : 0;
}

RunVerdict judge_run(const FinishedRun& run, const ImageReference& reference) {
    RunVerdict verdict;
    const std::int64_t slept = suspended_nanoseconds(run.result.clocks);
    verdict.suspended_seconds = static_cast<double>(slept) * 1e-9;
    // The limit itself still passes: a gap of exactly 1 s is no suspend, one nanosecond more is.
    const bool interrupted = slept > unnoticed_suspend_nanoseconds;
    verdict.emulated_on = run.emulated_on;
    const bool emulated = !run.emulated_on.empty();
    // Another configuration has no reference digests, so its image can be neither right nor wrong.
    // Emulation and suspends are still named before the custom configuration, in the order
    // NoScoreReason sets.
    if (!renders_reference_image(run.config, reference)) {
        verdict.image.image_sha256 = sha256_hex(run.frame);
        verdict.no_score = emulated      ? NoScoreReason::emulated
                           : interrupted ? NoScoreReason::suspended
                                         : NoScoreReason::custom_configuration;
        return verdict;
    }
    verdict.compared = true;
    verdict.image = check_image(run.frame, reference, run.only_tiles);
    // verified() also needs at least one compared tile, so a frame of the wrong size lands here
    // with an empty mismatch list.
    if (!verdict.image.verified()) {
        verdict.no_score = NoScoreReason::wrong_image;
    } else if (emulated) {
        verdict.no_score = NoScoreReason::emulated;
    } else if (interrupted) {
        verdict.no_score = NoScoreReason::suspended;
    } else if (!run.only_tiles.empty()) {
        // Reached only when the listed tiles all matched: a partial run with a wrong tile is
        // reported as a wrong image.
        verdict.no_score = NoScoreReason::partial_run;
    }
    return verdict;
}

bool would_be_scored(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles,
                     const ImageReference& reference) {
    return only_tiles.empty() && renders_reference_image(config, reference);
}

std::string no_score_text(const RunVerdict& verdict) {
    if (!verdict.no_score) return {};
    switch (*verdict.no_score) {
        case NoScoreReason::wrong_image: {
            const std::string wrong = "this machine or build computed a wrong image";
            const std::size_t differ = verdict.image.mismatched_tiles.size();
            if (differ == 0) return wrong;  // a frame of the wrong size: no tile could be compared
            return wrong + " (" + std::to_string(differ) + (differ == 1 ? " tile differs" : " tiles differ") +
                   " from the reference)";
        }
        case NoScoreReason::emulated:
            return "emulated on an " + verdict.emulated_on + " processor: the time measures the emulator, not this machine";
        case NoScoreReason::suspended: {
            char text[96];
            // Rounded to whole seconds: 30.4 reads "30 s".
            std::snprintf(text, sizeof text, "interrupted by a suspend of %.0f s", verdict.suspended_seconds);
            return text;
        }
        case NoScoreReason::custom_configuration: return "a custom configuration is not a benchmark score";
        case NoScoreReason::partial_run: return "a partial run is not a benchmark score";
    }
    return {};
}

std::string format_tile_list(std::span<const std::int32_t> indices, std::size_t at_most) {
    std::string text;
    for (std::size_t i = 0; i < indices.size() && i < at_most; ++i) {
        if (i) text += ", ";
        text += std::to_string(indices[i]);
    }
    // The total counts the listed ones too: five indices with at_most 3 end in "... (5 in all)".
    if (indices.size() > at_most) text += ", ... (" + std::to_string(indices.size()) + " in all)";
    return text;
}

}  // namespace pyrelite
