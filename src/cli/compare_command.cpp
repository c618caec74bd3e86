/*
 * Turns the parsed options of compare into one of two reports: two sets of files held against each
 * other, or machines ranked and, if asked, checked against a baseline and a list of expected
 * names. Contradicting options, a bad list of machines and a missing salt end the command before a
 * results file is opened. Both reports read their files through read_runs, which goes on past a
 * bad file and clears `all_read`, and both print before the exit status is worked out. The ranking
 * collects its findings in one FleetFindings, which the writers and fleet_status share.
 */
#include "cli/compare_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "analysis/ab_comparison.h"
#include "analysis/fleet.h"
#include "cli/exit_status.h"
#include "cli/usage_error.h"
#include "platform/file_io.h"
#include "report/comparison_writers.h"
#include "results/pseudonym.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

// Names replaced by their pseudonyms, and the file by its place on the command line: the paths
// results are collected under (results/HOST/...) name the machines too.
void anonymize(std::vector<FoundRun>& runs, const std::string& salt, std::size_t file_number) {
    // What follows the last colon of a source is kept: with file_number 3,
    // "results/vm1/runs.json:12" becomes "file 3:12". The last colon is the one sought because a
    // path may hold colons of its own. Each source must have one, since substr throws
    // std::out_of_range when rfind finds nothing.
    for (FoundRun& r : runs) {
        r.result.system.computer_name = pseudonym(salt, r.result.system.computer_name);
        r.source = "file " + std::to_string(file_number) + r.source.substr(r.source.rfind(':'));
    }
}

// Host names are told apart without regard to case, as the systems that name them do ("VM" is "vm").
std::string folded(std::string name) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 have where char is signed. Folding goes byte by byte.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Carriage returns count as blanks, so a list saved with Windows line ends gives the same names.
// Blanks inside a name stay. Text of blanks alone gives an empty string, which the callers skip;
// without the early return, substr would throw on npos.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The machines named by --expect: "node01,node02", or "@FILE" with a name a line (blank lines and
// lines beginning with '#' skipped). Empty, with `error` said, when there is none or the file cannot
// be read.
std::vector<std::string> expected_machines(const std::string& expect, std::string& error) {
    std::vector<std::string> names;
    if (!expect.empty() && expect.front() == '@') {
        const std::string path = expect.substr(1);
        // The limit of 1 << 20 bytes is the 1 MiB that the error below tells the user, so the two
        // must change together.
        const FileContent file = read_regular_file(path, std::size_t{1} << 20);
        if (file.status != FileReadStatus::read) {
            error = "--expect: cannot read the list of machines " + path + " (a regular file of at most 1 MiB)";
            return {};
        }
        std::string_view rest = file.bytes;
        while (!rest.empty()) {
            // A last line without a newline ends at the end of the text, and the cut below is held
            // to what is left. For "a\nb", the first pass takes "a" and removes 2 characters, and
            // the second takes "b" and removes 1, which empties `rest`.
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            if (std::string name = trimmed(rest.substr(0, end)); !name.empty() && name.front() != '#') {
                names.push_back(std::move(name));
            }
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    } else {
        std::string_view rest = expect;
        // The loop ends on the missing comma, not on empty text, so the name after the last comma
        // is still taken. "a,,b," gives a and b, as empty names are dropped.
        while (true) {
            const std::size_t comma = rest.find(',');
            if (std::string name = trimmed(rest.substr(0, comma)); !name.empty()) names.push_back(std::move(name));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (names.empty()) error = "--expect names no machine";
    return names;
}

// The files of one set read into one list of runs; each bad file said on `err`. `first_number` is
// the place of the first file on the command line, for anonymized sources.
std::vector<FoundRun> read_runs(const std::vector<std::string>& files, std::size_t first_number,
                                const CompareOptions& options, const PseudonymSalt& salt, std::istream& standard_input,
                                std::ostream& err, bool& all_read, std::set<std::string>* machines_seen = nullptr) {
    std::vector<FoundRun> runs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ResultsReading reading = read_results_file(files[i], standard_input);
        // An error neither ends the loop nor discards the file's runs: whatever was read beside it
        // is still added below, and only `all_read` remembers the failure for the exit status.
        if (!reading.error.empty()) {
            err << "pyrelite-cli: " << printable(reading.error) << '\n';
            all_read = false;
        }
        // Must come before anonymize, which overwrites the computer names: --expect lists real
        // names, and no pseudonym would match them.
        if (machines_seen) {
            for (const FoundRun& r : reading.runs) machines_seen->insert(folded(machine_of(r)));
        }
        if (options.anonymize) anonymize(reading.runs, salt.salt, first_number + i);
        if (runs.empty()) {
            runs = std::move(reading.runs);
        } else {
            runs.insert(runs.end(), std::make_move_iterator(reading.runs.begin()),
                        std::make_move_iterator(reading.runs.end()));
        }
    }
    return runs;
}

// The contradictions CLI11 cannot see; empty when there is none.
std::string options_error(const CompareOptions& options) {
    // One of the two sets is enough to choose this mode, so that a lone --a or --b reaches the
    // message asking for both.
    const bool ab = !options.a_files.empty() || !options.b_files.empty();
    // The baseline adds 1 to the sum when it is "-", so `compare - --baseline -` counts 2 and is
    // refused. The check stands before the split into modes because it holds for both.
    const std::size_t stdin_named = std::count(options.files.begin(), options.files.end(), "-") +
                                    std::count(options.a_files.begin(), options.a_files.end(), "-") +
                                    std::count(options.b_files.begin(), options.b_files.end(), "-") +
                                    (options.baseline == "-");
    if (stdin_named > 1) return "'-' (standard input) is named more than once; it can be read only once";
    if (ab) {
        if (options.a_files.empty() || options.b_files.empty()) return "--a and --b name the two sets: give both";
        if (!options.files.empty()) return "with --a and --b, every file belongs to one of the two sets";
        if (!options.baseline.empty() || !options.expect.empty() || options.group != CompareGrouping::automatic ||
            options.by != CompareBy::score) {
            return "--baseline, --expect, --group and --by rank machines, not two sets (--a, --b)";
        }
        return {};
    }
    if (options.files.empty()) return "name the files to compare (or two sets with --a and --b)";
    // Only a value that differs from the default shows that the option was given, so --margin with
    // exactly the default passes here unnoticed. The tests of --group, --by and --undetermined
    // work the same way.
    if (options.baseline.empty() && options.margin_percent != default_margin_percent) {
        return "--margin applies to two sets (--a, --b) and to machines against a --baseline";
    }
    if (options.fail_below_percent && options.baseline.empty())
        return "--fail-below needs --baseline FILE to compare with";
    if (options.undetermined != UndeterminedPolicy::own_status && !options.fail_below_percent) {
        return "--undetermined needs --fail-below, which decides what is undetermined";
    }
    return {};
}

int compare_two_sets(const CompareOptions& options, const PseudonymSalt& salt, std::istream& standard_input,
                     std::ostream& out, std::ostream& err) {
    // Shared by both reads and only ever cleared, so a bad file in either set is enough to change
    // the status.
    bool all_read = true;
    const std::vector<FoundRun> a = read_runs(options.a_files, 1, options, salt, standard_input, err, all_read);
    // Numbering runs on from set A: with two files in A, the first of B is "file 3", so no two
    // files share a name when anonymized.
    const std::vector<FoundRun> b =
        read_runs(options.b_files, 1 + options.a_files.size(), options, salt, standard_input, err, all_read);
    const AbComparison ab = compare_ab(a, b, options.type, options.margin_percent);
    switch (options.format) {
        case CompareFormat::json:
            write_ab_json(ab, out);
            break;
        case CompareFormat::csv:
            write_ab_csv(ab, out);
            break;
        case CompareFormat::table:
            write_ab_table(ab, out);
            break;
    }
    out << std::flush;
    // Only the runs that compare_ab set apart are searched. A wrong image outranks an unread file,
    // but without fail_on_wrong it leaves the status alone.
    const bool wrong = std::any_of(ab.set_apart.begin(), ab.set_apart.end(),
                                   [](const AbSetApart& s) { return s.run.result.verified == false; });
    if (options.fail_on_wrong && wrong) return exit_status::wrong_image;
    return all_read ? exit_status::success : exit_status::failure;
}

// The status of a comparison of machines: the most serious finding wins.
int fleet_status(const CompareOptions& options, const FleetFindings& fleet, bool all_read, std::ostream& err) {
    const auto any_check = [&](BaselineOutcome outcome) {
        return std::any_of(fleet.checks.begin(), fleet.checks.end(),
                           [&](const BaselineCheck& c) { return c.outcome == outcome; });
    };
    // Used at two ranks below: under the `fail` policy it counts as below the baseline, ahead of
    // missing machines, while under `own_status` it comes last, after unread files. Under `pass`
    // it changes nothing.
    const bool undetermined = any_check(BaselineOutcome::undetermined);
    // A baseline makes wrong images count even without fail_on_wrong.
    if ((options.fail_on_wrong || !options.baseline.empty()) && !fleet.wrong_images.empty()) {
        return exit_status::wrong_image;
    }
    if (any_check(BaselineOutcome::below)) return exit_status::below_baseline;
    if (undetermined && options.undetermined == UndeterminedPolicy::fail) return exit_status::below_baseline;
    if (!fleet.missing.empty()) return exit_status::expected_missing;
    // False too when there are no checks at all. With --fail-below and the `own_status` policy,
    // machines that are all undetermined and have no comparison therefore end in failure (1); if
    // one of them has a comparison, the status can be undetermined (6).
    const bool compared = std::any_of(fleet.checks.begin(), fleet.checks.end(),
                                      [](const BaselineCheck& c) { return c.comparison.has_value(); });
    if (options.fail_below_percent && !compared) {
        // A check that compared nothing must not pass as one that found every machine fast enough.
        err << "pyrelite-cli: no machine could be held against the baseline " << printable(options.baseline)
            << ": it has no verified standard run of the same version, type, processor and thread count\n";
        return exit_status::failure;
    }
    if (!all_read) return exit_status::failure;
    if (undetermined && options.undetermined == UndeterminedPolicy::own_status) return exit_status::undetermined;
    return exit_status::success;
}

}  // namespace

int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err) {
    if (std::string error = options_error(options); !error.empty()) return usage_error(err, "compare", error);
    std::vector<std::string> expected;
    if (!options.expect.empty()) {
        std::string error;
        expected = expected_machines(options.expect, error);
        if (!error.empty()) return usage_error(err, "compare", error);
    }
    // Stays as constructed unless names are to be replaced; read_runs and the list of missing
    // machines use it only then.
    PseudonymSalt salt;
    if (options.anonymize) {
        salt = pseudonym_salt(options.salt);
        if (!salt.error.empty()) {
            err << "pyrelite-cli: " << printable(salt.error) << "; give a salt with --salt\n";
            return exit_status::failure;
        }
        if (!salt.warning.empty()) err << "warning: " << printable(salt.warning) << '\n';
        if (options.salt.empty()) {
            err << "note: machine names are replaced by pseudonyms salted with the salt kept in "
                << printable(salt.origin) << " (--salt gives another)\n";
        }
    }
    // Testing set A suffices, because options_error has already refused one set without the other.
    if (!options.a_files.empty()) return compare_two_sets(options, salt, standard_input, out, err);

    bool all_read = true;
    // The machines that sent runs, by their names before any pseudonym: only --expect asks.
    std::set<std::string> machines_seen;
    std::vector<FoundRun> runs = read_runs(options.files, 1, options, salt, standard_input, err, all_read,
                                           expected.empty() ? nullptr : &machines_seen);

    // The compared files are numbered from 1, so "file 0" can stand for the baseline without being
    // taken for one of them.
    FleetFindings fleet;
    // Like the files compared, the baseline's path may name a machine.
    fleet.baseline_file = options.anonymize && !options.baseline.empty() ? "file 0" : options.baseline;
    fleet.fail_below_percent = options.fail_below_percent;
    // Both sides are folded, so "Node01" on the list is met by runs from "node01". Missing
    // machines keep the order of the list, and an absent name listed twice is reported twice.
    for (const std::string& name : expected) {
        if (!machines_seen.contains(folded(name))) {
            fleet.missing.push_back(options.anonymize ? pseudonym(salt.salt, name) : name);
        }
    }
    Comparison baseline;
    if (!options.baseline.empty()) {
        // The baseline's machines are not added to `machines_seen`: an expected machine found only
        // in the baseline is still missing. An error here clears `all_read` as one in a compared
        // file does.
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
    // The copy must be taken before the next statement moves `runs` away. It is made only when the
    // ranking is not by score, since otherwise `comparison` itself can be grouped.
    if (fleet_asked && options.by != CompareBy::score) scored = runs;
    const Comparison comparison = compare_runs(std::move(runs), options.type, options.by);
    if (fleet_asked) {
        fleet.groups = machine_groups(options.by == CompareBy::score ? comparison
                                                                     : compare_runs(std::move(scored), options.type));
    }
    // Showing groups is decided apart from making them: with --group=none and a baseline they are
    // still built, because the checks below work on them, but they are not shown.
    fleet.show_groups = options.group == CompareGrouping::cpu ||
                        (options.group == CompareGrouping::automatic && machines_share_hardware(fleet.groups));
    if (!options.baseline.empty()) {
        fleet.checks =
            check_against_baseline(fleet.groups, baseline, options.fail_below_percent, options.margin_percent);
    }
    fleet.wrong_images = wrong_images(comparison);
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
    // Flushed before fleet_status may write to `err`, so that on a shared terminal its message
    // comes after the report.
    out << std::flush;
    return fleet_status(options, fleet, all_read, err);
}

}  // namespace pyrelite
