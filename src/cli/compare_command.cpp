#include "cli/compare_command.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "analysis/fleet.h"
#include "cli/exit_status.h"
#include "cli/usage_error.h"
#include "report/comparison_writers.h"
#include "results/pseudonym.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

// Names replaced by their pseudonyms, and the file by its place on the command line: the paths
// results are collected under (results/HOST/...) name the machines too.
void anonymize(std::vector<FoundRun>& runs, const std::string& salt, std::size_t file_number) {
    for (FoundRun& r : runs) {
        r.result.system.computer_name = pseudonym(salt, r.result.system.computer_name);
        r.source = "file " + std::to_string(file_number) + r.source.substr(r.source.rfind(':'));
    }
}

}  // namespace

int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err) {
    if (std::count(options.files.begin(), options.files.end(), "-") + (options.baseline == "-") > 1) {
        return usage_error(err, "compare", "'-' (standard input) is named more than once; it can be read only once");
    }
    if (options.fail_below_percent && options.baseline.empty()) {
        return usage_error(err, "compare", "--fail-below needs --baseline FILE to compare with");
    }
    PseudonymSalt salt;
    if (options.anonymize) {
        salt = pseudonym_salt(options.salt);
        if (!salt.error.empty()) {
            err << "pyrelite-cli: " << printable(salt.error) << "; give a salt with --salt\n";
            return exit_status::failure;
        }
        if (options.salt.empty()) {
            err << "note: machine names are replaced by pseudonyms salted with the salt kept in "
                << printable(salt.origin) << " (--salt gives another)\n";
        }
    }
    std::vector<FoundRun> runs;
    bool all_read = true;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        ResultsReading reading = read_results_file(options.files[i], standard_input);
        if (!reading.error.empty()) {
            err << "pyrelite-cli: " << printable(reading.error) << '\n';
            all_read = false;
        }
        if (options.anonymize) anonymize(reading.runs, salt.salt, i + 1);
        if (runs.empty()) {
            runs = std::move(reading.runs);
        } else {
            runs.insert(runs.end(), std::make_move_iterator(reading.runs.begin()),
                        std::make_move_iterator(reading.runs.end()));
        }
    }

    FleetFindings fleet;
    // Like the files compared, the baseline's path may name a machine.
    fleet.baseline_file = options.anonymize && !options.baseline.empty() ? "file 0" : options.baseline;
    fleet.fail_below_percent = options.fail_below_percent;
    Comparison baseline;
    if (!options.baseline.empty()) {
        ResultsReading reading = read_results_file(options.baseline, standard_input);
        if (!reading.error.empty()) {
            err << "pyrelite-cli: " << printable(reading.error) << '\n';
            all_read = false;
        }
        baseline = compare_runs(std::move(reading.runs), options.type);
    }
    // Groups are of scores, whatever the ranking orders by.
    const bool fleet_asked = options.group != CompareGrouping::none || !options.baseline.empty();
    std::vector<FoundRun> scored;
    if (fleet_asked && options.by != CompareBy::score) scored = runs;
    const Comparison comparison = compare_runs(std::move(runs), options.type, options.by);
    if (fleet_asked) {
        fleet.groups = machine_groups(options.by == CompareBy::score ? comparison
                                                                     : compare_runs(std::move(scored), options.type));
    }
    fleet.show_groups = options.group == CompareGrouping::cpu ||
                        (options.group == CompareGrouping::automatic && machines_share_hardware(fleet.groups));
    if (!options.baseline.empty()) {
        fleet.checks = check_against_baseline(fleet.groups, baseline,
                                              options.fail_below_percent.value_or(std::numeric_limits<double>::infinity()));
    }
    const std::vector<RunType> types = options.type
                                           ? std::vector<RunType>{*options.type}
                                           : std::vector<RunType>(std::begin(all_run_types), std::end(all_run_types));

    switch (options.format) {
        case CompareFormat::json:
            write_comparison_json(comparison, fleet, types, options.by, out);
            break;
        case CompareFormat::csv:
            write_comparison_csv(comparison, fleet, types, out);
            break;
        case CompareFormat::table:
            write_comparison_table(comparison, fleet, types, options.by, out);
            break;
    }
    out << std::flush;

    const bool below = std::any_of(fleet.checks.begin(), fleet.checks.end(), [](const BaselineCheck& c) { return c.below; });
    if (below) return exit_status::below_baseline;
    const bool compared = std::any_of(fleet.checks.begin(), fleet.checks.end(),
                                      [](const BaselineCheck& c) { return c.baseline_median.has_value(); });
    if (options.fail_below_percent && !compared) {
        // A check that compared nothing must not pass as one that found every machine fast enough.
        err << "pyrelite-cli: no machine could be held against the baseline " << printable(options.baseline)
            << ": it has no verified standard run of the same version, type, processor and thread count\n";
        return exit_status::failure;
    }
    return all_read ? exit_status::success : exit_status::failure;
}

}  // namespace pyrelite
