// `pyrelite-cli compare FILE...`: the results of many machines side by side, one ranking per run type.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/comparison.h"
#include "bench/run_type.h"
#include "results/result_files.h"

namespace pyrelite {

enum class CompareFormat { table, json, csv };

// Whether to show groups of machines with the same processor and thread count: when more than one
// machine shares them (automatic), always (cpu), or never (none).
enum class CompareGrouping { automatic, cpu, none };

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
    // Each machine against the runs of this file; with `fail_below_percent`, a machine below the
    // baseline by more than that makes the command fail with its own status.
    std::string baseline;
    std::optional<double> fail_below_percent;
};

// Reads every file, reports each bad one on `err` in one line, and prints the comparison of the rest.
// Returns 0; 4 when a machine is below the baseline by more than the limit; else 1 when a file or a
// line of one could not be read, a file held no run, or no machine could be held against the baseline;
// 2 when standard input ("-") is named twice.
int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err);

}  // namespace pyrelite
