// Reading benchmark results from the files people collect them in: a `history.json` copied from a
// machine, or the lines that `pyrelite-cli run --json` printed (gathered by ssh, Ansible, a job array
// or a CI matrix). `compare` ranks what these readers find.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pyrelite {

// One benchmark run found in a results file.
struct FoundRun {
    std::string type;                   // "single" or "multi"
    std::optional<std::int32_t> score;  // none when the run was not scored
    double time_seconds = 0.0;
    std::int32_t threads = 0;
    std::string cpu;
    std::string os;    // empty where the file does not say (a history file never does)
    std::string date;  // local end time, "YYYY-MM-DDTHH:MM:SS"
    // Whether the image matched the reference; none where it was not checked (a custom configuration).
    std::optional<bool> verified;
    // Why the run cannot be ranked against others ("a custom configuration", "a partial run", ...);
    // empty for a scored, verified run of the standard benchmark.
    std::string not_ranked_because;
    std::string source;  // "FILE:LINE", where the run was found
};

struct ResultsReading {
    std::vector<FoundRun> runs;  // every run that could be read, bad lines left out
    // One line naming the file, the first bad line and how many more there were; empty when every
    // line was read.
    std::string error;
};

// Reads the text of a results file named `file_name` (used in sources and errors). A JSON document
// holding "runs" is a history file; anything else is read as JSON lines, one run a line. Blank lines
// and the lines of other records that `--json` output holds (objects with an "event" member, such as
// summaries) are skipped.
ResultsReading read_results_text(std::string_view text, const std::string& file_name);

// Reads the file at `path` ("-" reads standard input) as read_results_text does. A file that cannot be
// read, or one larger than any collection of results (256 MiB), is an error naming it.
ResultsReading read_results_file(const std::string& path, std::istream& standard_input);

}  // namespace pyrelite
