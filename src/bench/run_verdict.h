// The verdict on a finished run: is its image right, and does its time count as a score. The window
// and the runner both ask this one function, so that a run is scored by the same rules whichever
// program ran it; the results history, which holds scores, records a run by its verdict.
//
// A run is scored only when it rendered the whole benchmark image, that image is bit for bit the
// reference and the machine stayed awake throughout. Anything else has a time but no score, and the
// history never sees it: a partial or custom run measured something else, a wrong image means this
// machine or build computes wrong results, and a run the machine slept through measured its power
// settings (or, by the clock that stops during a suspend, a time that hides the gap). A program
// whose instructions an emulator translates measures the emulator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bench/records.h"
#include "bench/standard_image.h"

namespace pyrelite {

// What a run that ended with a result leaves behind for the verdict.
struct FinishedRun {
    BenchmarkConfig config;                   // what was rendered, threads included
    BenchmarkResult result;                   // the engine's record of it
    std::span<const std::uint8_t> frame;      // the whole frame buffer, RGBA, config.width x config.height
    std::span<const std::int32_t> only_tiles; // the tiles a partial run rendered; empty for the whole image
    std::string cpu_name;                     // the machine that ran it, as the history names it
    // The processor's architecture ("x86-64") when the program runs under an emulator on it; empty when
    // it runs natively or the system does not tell.
    std::string emulated_on;
};

// Why a finished run earns no score. The order is the order of precedence: a wrong image is said
// before anything else.
enum class NoScoreReason {
    wrong_image,           // differs from the reference: this machine or build computes wrongly
    emulated,              // an emulator translated the program: the time is the emulator's
    suspended,             // the machine slept during the timed interval: the time is not the processor's
    custom_configuration,  // not the benchmark's image, so there is nothing to compare it with
    partial_run,           // some tiles only: their image may be right, their time is no benchmark's
};

struct RunVerdict {
    std::optional<NoScoreReason> no_score;  // empty: the run is scored
    bool compared = false;                  // the image was compared with a reference
    ImageCheck image;                       // its digest, and the comparison when there was one
    double suspended_seconds = 0.0;         // how long the machine slept during the timed interval
    std::string emulated_on;                // the emulating processor's architecture, from FinishedRun

    bool scored() const { return !no_score; }
    bool wrong_image() const { return no_score == NoScoreReason::wrong_image; }
    bool suspended() const { return no_score == NoScoreReason::suspended; }
    bool emulated() const { return no_score == NoScoreReason::emulated; }
};

// The longest gap between the two clocks that is not taken for a suspend: reading both clocks is not
// instantaneous, and some systems step one of them by a few milliseconds. A suspend worth the name
// (the lid closed, the idle timer) lasts seconds at least.
inline constexpr std::int64_t unnoticed_suspend_nanoseconds = 1'000'000'000;

// How long the machine slept during `clocks`' interval: the total clock's span beyond the awake
// clock's, never negative.
std::int64_t suspended_nanoseconds(const IntervalClocks& clocks);

// Judges `run` against `reference` (the benchmark's own unless a test brings one for a tiny image).
// The image is always digested; it is compared when the run rendered the reference's image.
RunVerdict judge_run(const FinishedRun& run, const ImageReference& reference = standard_reference());

// Whether a run of `config` (of the tiles `only_tiles`, or the whole image when empty) is scored when
// its image comes out right: what may be said of it before it starts.
bool would_be_scored(const BenchmarkConfig& config, std::span<const std::int32_t> only_tiles,
                     const ImageReference& reference = standard_reference());

// Why the run has no score, as a clause for the user: "a partial run is not a benchmark score",
// "emulated on an x86-64 processor: the time measures the emulator, not this machine",
// "this machine or build computed a wrong image (3 tiles differ from the reference)", "interrupted
// by a suspend of 30 s". Empty for a scored run.
std::string no_score_text(const RunVerdict& verdict);

// Tile indices for the user: "3, 17, 250", at most `at_most` of them, then "... (N in all)".
std::string format_tile_list(std::span<const std::int32_t> indices, std::size_t at_most);

}  // namespace pyrelite
