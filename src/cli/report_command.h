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
#include "results/result_files.h"

namespace pyrelite {

struct ReportOptions {
    std::vector<std::string> files;  // "-" is standard input
    std::string output = "report.html";  // "-" is standard output
};

// The summary of `run --repeat N` for one run type.
struct RepeatSeries {
    std::string machine;  // that of the runs before it in its file; empty where there were none
    RunType type = RunType::single;
    bool scores = true;   // the values are scores; otherwise times in seconds
    std::vector<double> values;  // in running order
    bool cancelled = false;
    std::string version;
    std::string source;  // "FILE:LINE" of the summary
};

// One status line of `stress --json`.
struct StressStatusRecord {
    double elapsed_seconds = 0.0;
    std::int64_t tiles_checked = 0;
    double tiles_per_second = 0.0;
    std::optional<double> relative_rate;  // against the first minute's rate
    std::int64_t errors = 0;
    std::optional<double> clock_mhz;
    std::optional<double> hottest_celsius;
};

struct WrongTileRecord {
    double elapsed_seconds = 0.0;
    std::int64_t tile = 0;
    std::int64_t worker = 0;
    std::optional<std::int64_t> logical_processor;
};

struct StressTest {
    std::string source;  // "FILE:LINE" of its first line
    std::vector<StressStatusRecord> statuses;
    std::vector<WrongTileRecord> wrong_tiles;
    std::string result;  // the summary's ("pass", "fail", ...); empty where the test has none
    std::int64_t workers = 0;
    double elapsed_seconds = 0.0;
    std::int64_t tiles_checked = 0;
    std::int64_t errors = 0;
    std::string version;
};

// One point of `scaling --json`.
struct SweepPointRecord {
    std::int64_t workers = 0;
    std::string core_type;  // for a worker held to one core type; empty otherwise
    std::int64_t tiles_checked = 0;
    double weighted_tiles_per_second = 0.0;
    double speed_up = 0.0;
    double efficiency = 0.0;
    double seconds = 0.0;
};

struct ScalingSweep {
    std::string source;  // "FILE:LINE" of its first point
    std::vector<SweepPointRecord> points;
    std::string result;  // the summary's ("complete", "fail", ...); empty where the sweep has none
    std::int64_t usable_processors = 0;
    std::int64_t physical_cores = 0;
    std::optional<double> smt_uplift;
    std::string version;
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
