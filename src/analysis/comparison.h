// The runs of many machines side by side: one ranking per version and run type, and the runs that
// cannot be ranked set apart with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/run_type.h"
#include "results/result_files.h"

namespace pyrelite {

// What a ranking orders runs by: their score (higher first), or the energy one image took (lower
// first; only runs that measured it).
enum class CompareBy { score, energy };

struct RankedRun {
    std::int32_t rank = 0;  // equal figures share a rank: 1, 2, 2, 4
    // score / the best score of the ranking; by energy, the least energy of the ranking / this run's
    double relative = 0.0;
    FoundRun run;
};

// The rankings of the runs that one version of the program measured: scores compare only within one
// version, since a version may change the work that a score measures.
struct VersionRankings {
    std::string version;
    std::vector<RankedRun> single, multi;  // best first

    const std::vector<RankedRun>& ranking(RunType type) const { return type == RunType::single ? single : multi; }
};

struct Comparison {
    std::vector<VersionRankings> versions;  // newest version first
    // Verified, scored standard runs that do not say which version measured them (recorded before
    // 1.2): shown, best first, but ranked with nothing.
    std::vector<FoundRun> version_not_recorded;
    std::vector<FoundRun> not_ranked;     // custom, partial, unverified or unscored runs, in the order found
    std::vector<FoundRun> failed_checks;  // runs whose figures do not add up, in the order found
    // By energy: runs that would be ranked but did not measure their energy (no counter, or one that
    // needs permission), in the order found. Never ranked as if they had used none.
    std::vector<FoundRun> energy_not_available;
    std::size_t duplicates = 0;  // runs found in more than one file, counted once
    std::size_t repeated = 0;    // runs found more than once in the same file, counted once
};

// Ranks verified, scored standard runs per version and type and sets the others apart. `type` keeps
// one type; none keeps both. A run found twice (the same machine, type, date, time and version, say in
// its history file and in its `--json` lines) is counted once. Takes time in proportion to the number
// of runs. Emulated runs are never ranked (the reader sets them apart).
Comparison compare_runs(std::vector<FoundRun> runs, std::optional<RunType> type, CompareBy by = CompareBy::score);

// Orders version texts by their numbers, part by part ("1.10.0" after "1.9.2"); parts that are not
// numbers compare as text. Negative, zero or positive, as strcmp.
int compare_versions(const std::string& a, const std::string& b);

// The standard competition ranking ("1224") of figures in the order ranked: a figure equal to the
// one before it shares its rank, and the next figure's rank counts every figure before it.
std::vector<std::int32_t> competition_ranks(const std::vector<double>& ordered_figures);

}  // namespace pyrelite
