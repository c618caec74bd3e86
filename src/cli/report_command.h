// `pyrelite-cli report FILE... [-o report.html]`: the results people collect, as one page to look at
// and to share. It reads what `compare` reads (history files, `run --json` lines) and also what
// `stress --json`, `scaling --json` and `run --repeat --json` print, and writes one self-contained
// HTML file: charts drawn as inline SVG, each with its figures in a table and a text alternative,
// nothing loaded from anywhere, and the values it was made from embedded, so that `compare` and
// `report` read the page as they read the files.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/run_type.h"
#include "results/repeat_records.h"
#include "results/result_files.h"
#include "results/scaling_records.h"
#include "results/stress_records.h"

namespace pyrelite {

struct ReportOptions {
    std::vector<std::string> files;  // "-" is standard input
    std::string output = "report.html";  // "-" is standard output
};

// The runs of one type in the summary of `run --repeat N`.
struct RepeatSeries {
    std::string machine;  // that of the runs before it in its file; empty where there were none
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

// Writes the page. Returns 0; 1 when a file or a line of one could not be read or held nothing the report
// shows (the page is still written from the rest), or when the page could not be written; 2 when
// standard input ("-") is named twice.
int run_report_command(const ReportOptions& options, std::istream& standard_input, std::ostream& out,
                       std::ostream& err);

}  // namespace pyrelite
