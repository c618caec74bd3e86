/*
 * Checks the named files, reads them into one report input, builds the page and writes it to a
 * file or to standard output. The checks come before any reading or writing, so a usage error
 * leaves the inputs and an existing page untouched. Problems in single files go to the error
 * stream without stopping the page, but they still decide the exit status.
 */
#include "cli/report_command.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/exit_status.h"
#include "cli/usage_error.h"
#include "platform/file_io.h"
#include "platform/utf8_path.h"
#include "report/report_page.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

std::string size_text(std::size_t bytes) {
    // Sizes below 10240 bytes are given exactly. Above that they are rounded to the nearest KB:
    // 10751 bytes show as 10 KB, 10752 as 11 KB.
    if (bytes < 10 * 1024) return std::to_string(bytes) + " bytes";
    return std::to_string((bytes + 512) / 1024) + " KB";
}

// The input that `output` names, through links or another name for the same file; empty when none.
std::string input_named_as_output(const std::vector<std::string>& inputs, const std::string& output) {
    // Standard output is not a file, so it cannot replace an input.
    if (output == "-") return {};
    std::error_code error;
    for (const std::string& input : inputs) {
        // The overload with an error code returns false instead of throwing when a path cannot be
        // examined, so an output that does not exist yet passes.
        if (input != "-" && std::filesystem::equivalent(path_from_utf8(input), path_from_utf8(output), error)) {
            return input;
        }
    }
    return {};
}

}  // namespace

int run_report_command(const ReportOptions& options, std::istream& standard_input, std::ostream& out,
                       std::ostream& err) {
    // Set A comes first, then set B, then the rest. The counts stored in a_files and b_files below
    // match this order, so keep the two together.
    std::vector<std::string> files = options.a_files;
    files.insert(files.end(), options.b_files.begin(), options.b_files.end());
    files.insert(files.end(), options.files.begin(), options.files.end());
    // The count runs over the three lists together, because a '-' in set A and another in set B
    // would share one stream.
    if (std::count(files.begin(), files.end(), "-") > 1) {
        return usage_error(err, "report", "'-' (standard input) is named more than once; it can be read only once");
    }
    // True when exactly one of the sets is empty.
    if (options.a_files.empty() != options.b_files.empty()) {
        return usage_error(err, "report", "--a and --b name the two sets to compare: give both");
    }
    if (files.empty()) return usage_error(err, "report", "name the files to report (or two sets with --a and --b)");
    if (const std::string input = input_named_as_output(files, options.output); !input.empty()) {
        return usage_error(err, "report",
                           "the page would replace its own input " + printable(input) + "; name another file with -o");
    }
    ReportInput input = read_report_input(files, standard_input);
    input.a_files = options.a_files.size();
    input.b_files = options.b_files.size();
    input.margin_percent = options.margin_percent;
    // Printed before the check for an empty report, so the user also sees why nothing was found.
    for (const std::string& problem : input.problems) err << "pyrelite-cli: " << printable(problem) << '\n';
    if (input.embedded.empty()) {
        err << "pyrelite-cli: no report written: the files hold no runs, stress tests, sweeps or series\n";
        return exit_status::failure;
    }
    const std::string page = report_page(input);
    const bool to_standard_output = options.output == "-";
    std::ostream& human = to_standard_output ? err : out;
    if (to_standard_output) {
        out << page << std::flush;
    } else {
        std::string why_not;
        // On failure `why_not` holds the reason; for a target that is not a regular file the
        // message adds a way round it.
        if (!write_file_atomically(options.output, page, &why_not)) {
            err << "pyrelite-cli: cannot write the report to " << printable(options.output) << " (" << why_not
                << (why_not == not_a_regular_file ? "; -o - writes the page to standard output" : "") << ")\n";
            return exit_status::failure;
        }
        human << "Wrote " << printable(options.output) << " (" << size_text(page.size()) << "): "
              << report_summary(input) << ".\n";
    }
    // A page may have been written and the status still be failure, which lets a script notice
    // that some input was left out.
    return input.problems.empty() ? exit_status::success : exit_status::failure;
}

}  // namespace pyrelite
