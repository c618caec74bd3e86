// `pyrelite-cli compare FILE...`: the results of many machines side by side, one ranking per run type.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/set_comparison.h"
#include "bench/run_type.h"
#include "results/result_files.h"

namespace pyrelite {

enum class CompareFormat { table, json, csv };

// Whether to show groups of machines with the same processor and thread count: when more than one
// machine shares them (automatic), always (cpu), or never (none).
enum class CompareGrouping { automatic, cpu, none };

// What an undetermined machine (too few runs or too much spread to tell it from the baseline) does to
// the exit status: its own status, the status of a machine below the baseline, or none.
enum class UndeterminedPolicy { own_status, fail, pass };

struct CompareOptions {
    std::vector<std::string> files;  // history files and `run --json` lines; "-" is standard input
    std::optional<RunType> type;     // to show one ranking; none for both
    CompareFormat format = CompareFormat::table;
    CompareBy by = CompareBy::score;
    CompareGrouping group = CompareGrouping::automatic;
    // Machine names replaced by pseudonyms salted with `salt` (empty: the salt kept in the user's data
    // folder), and files named by their place among `files`, for results that will be published.
    bool anonymize = false;
    std::string salt;
    // Each machine against the runs of this file; with `fail_below_percent`, a machine significantly
    // below the baseline by more than that makes the command fail with its own status, and one that
    // cannot be told below or not is undetermined.
    std::string baseline;
    std::optional<double> fail_below_percent;
    UndeterminedPolicy undetermined = UndeterminedPolicy::own_status;
    // A run whose image differs from the reference fails the command (as it does with a baseline).
    bool fail_on_wrong = false;
    // The machines that must have sent runs: names separated by commas, or "@FILE" with one a line.
    std::string expect;
    // Two sets compared instead of machines ranked: the files of set A and of set B.
    std::vector<std::string> a_files, b_files;
    double margin_percent = default_margin_percent;  // within it either way, two sets are the same
};

// Reads every file, reports each bad one on `err` in one line, and prints the comparison of the rest.
// Returns, the first that applies: 3 when a run's image was wrong (with a baseline or fail_on_wrong);
// 4 when a machine is below the baseline by more than the limit; 5 when an expected machine sent no
// run; 1 when a file or a line of one could not be read, a file held no run, or no machine could be
// held against the baseline; 6 when a machine is undetermined against the baseline (unless the
// policy says otherwise); else 0. 2 for options that contradict each other, nothing read.
int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err);

}  // namespace pyrelite
