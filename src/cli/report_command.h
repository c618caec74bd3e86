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

#include "report/report_input.h"

namespace pyrelite {

struct ReportOptions {
    std::vector<std::string> files{};    // "-" is standard input
    std::string output = "report.html";  // "-" is standard output
    // Two sets to compare on the page (set A's files, set B's), besides everything they hold.
    std::vector<std::string> a_files{}, b_files{};
    double margin_percent = default_margin_percent;
};

// Writes the page. Returns 0; 1 when a file or a line of one could not be read or held nothing the report
// shows (the page is still written from the rest), or when the page could not be written; 2 when
// standard input ("-") is named twice.
int run_report_command(const ReportOptions& options, std::istream& standard_input, std::ostream& out,
                       std::ostream& err);

}  // namespace pyrelite
