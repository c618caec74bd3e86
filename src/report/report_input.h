// What a report is made from: the runs, stress tests, sweeps and series that the files people collect
// hold, each read and checked as `compare` reads runs, and the values the page embeds so that the
// page itself reads back as the files did.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/set_comparison.h"
#include "results/repeat_records.h"
#include "results/result_files.h"
#include "results/scaling_records.h"
#include "results/stress_records.h"

namespace pyrelite {

// The runs of one type in the summary of `run --repeat N`.
struct RepeatSeries {
    std::string machine;  // that of the runs before it in its file; empty where there were none
    std::string work;     // what those runs rendered (see work_of); empty where there were none
    std::string source;   // "FILE:LINE" of the summary
    std::string version;
    bool cancelled = false;
    RepeatedRuns runs;
};

// The lines of one `stress --json`, in the order of its file.
struct StressTest {
    std::string source;  // "FILE:LINE" of its first line
    std::vector<StressStatus> statuses;
    std::vector<TileMismatch> wrong_tiles;
    std::optional<StressSummary> summary;  // none where the test was cut short before its end
};

// The lines of one `scaling --json`.
struct ScalingSweep {
    std::string source;  // "FILE:LINE" of its first point
    std::vector<ScalingPointRecord> points;
    std::optional<ScalingSummary> summary;  // none where the sweep was cut short before its end
};

struct ReportInput {
    std::vector<std::string> files;  // as named
    std::vector<FoundRun> runs;
    std::vector<std::size_t> run_files;  // for each run, the index of its file in `files`
    // Two sets compared (report --a ... --b ...): the first `a_files` files are set A's, the
    // `b_files` after them set B's; both 0 for a page without.
    std::size_t a_files = 0, b_files = 0;
    double margin_percent = default_margin_percent;  // within it either way, the two sets are the same
    std::vector<RepeatSeries> series;
    std::vector<StressTest> stress_tests;
    std::vector<ScalingSweep> sweeps;
    // The values read, each as the page embeds it (script_json), in the order read; run lines without
    // the members they share with `embedded_run_defaults`, which goes first.
    std::vector<std::string> embedded;
    std::string embedded_run_defaults;
    // One line per file that could not be read whole, as `compare` names them.
    std::vector<std::string> problems;
};

// Reads every file into one input; a file that cannot be read, and the first bad line of each file,
// go into `problems`.
ReportInput read_report_input(const std::vector<std::string>& files, std::istream& standard_input);

}  // namespace pyrelite
