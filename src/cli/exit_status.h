// The runner's exit statuses, so that scripts can tell what happened: the constants the commands
// return, and the one table of what each means and which commands return it, from which every
// command's --help footer is made (the README's table says the same, and a test holds them together).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pyrelite::exit_status {

inline constexpr int success = 0;
inline constexpr int failure = 1;
inline constexpr int usage = 2;
inline constexpr int wrong_image = 3;
inline constexpr int below_baseline = 4;
inline constexpr int expected_missing = 5;
inline constexpr int undetermined = 6;
inline constexpr int interrupted = 130;  // 128 + SIGINT

struct Meaning {
    int status;
    const char* meaning;
    // The commands that return it, separated by spaces; "all" for every one.
    const char* commands;
};

inline constexpr Meaning meanings[] = {
    {success, "success", "all"},
    {failure,
     "a failure: a file that could not be written or read, a run interrupted by a suspend, workers that could not "
     "start, a stress test that checked no tile, a `compare --baseline` that found nothing to hold a machine "
     "against, files with nothing for a report to show",
     "all"},
    {usage, "bad arguments; nothing was started", "all"},
    {wrong_image,
     "the image differs from the reference: the machine or the build computes wrong results (`compare`: a run of "
     "the files compared did, with `--baseline` or `--fail-on-wrong`)",
     "run verify stress scaling compare"},
    {below_baseline,
     "a machine scored significantly below the baseline by more than `--fail-below` PCT % (or was undetermined, "
     "with `--undetermined=fail`)",
     "compare"},
    {expected_missing, "a machine named by `--expect` sent no run", "compare"},
    {undetermined,
     "with `--fail-below`, a machine could not be told below the baseline or not: too few runs, too much spread, or "
     "no baseline run of its kind (`--undetermined=pass` makes this 0, `=fail` 4)",
     "compare"},
    {interrupted, "cancelled (Ctrl-C, SIGTERM or a closed terminal)", "run verify stress scaling"},
};

// Whether `command` returns the status of `meaning`.
bool returned_by(const Meaning& meaning, std::string_view command);

// "Exit status: 0 success; 1 a failure: ...; 2 bad arguments; ...": the statuses `command` returns.
std::string footer(std::string_view command);

}  // namespace pyrelite::exit_status
