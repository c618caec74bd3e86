// `pyrelite-cli compare FILE...`: the results of many machines side by side, one ranking per run type.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/result_files.h"

namespace pyrelite {

enum class CompareFormat { table, json, csv };

struct CompareOptions {
    std::vector<std::string> files;  // history files and `run --json` lines; "-" is standard input
    std::string type;                // "single" or "multi" to show one ranking; empty for both
    CompareFormat format = CompareFormat::table;
};

struct RankedRun {
    std::int32_t rank = 0;  // equal scores share a rank: 1, 2, 2, 4
    double relative = 0.0;  // score / the best score of the ranking
    FoundRun run;
};

struct Comparison {
    std::vector<RankedRun> single, multi;  // best first
    std::vector<FoundRun> not_ranked;      // custom, partial, unverified or unscored runs, in the order found
    std::size_t duplicates = 0;            // runs found in more than one file, counted once
};

// Ranks verified, scored standard runs per type and sets the others apart. `type` keeps one type
// ("single" or "multi"); empty keeps both. A run found twice (the same machine, type, date and time,
// say in its history file and in its `--json` lines) is counted once.
Comparison compare_runs(std::vector<FoundRun> runs, const std::string& type);

// Reads every file, reports each bad one on `err` in one line, and prints the comparison of the rest.
// Returns 0, or 1 when a file or a line of one could not be read.
int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err);

}  // namespace pyrelite
