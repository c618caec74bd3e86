// pyrelite-cli: the benchmark without a window, for servers, scripts and CI.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/checked_standard_output.h"
#include "cli/compare_command.h"
#include "cli/exit_status.h"
#include "cli/history_command.h"
#include "cli/info_command.h"
#include "cli/printable_text.h"
#include "cli/report_command.h"
#include "cli/run_command.h"
#include "cli/scaling_command.h"
#include "cli/stress_command.h"
#include "platform/command_line.h"
#include "pyrelite_version.h"

namespace {

using namespace pyrelite;

const std::string version_text = std::string("pyrelite-cli ") + program_version;

// One line naming the problem and where to read more; never CLI11's multi-line default.
int usage_error(const CLI::App& app, const std::string& message) {
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands()) sub = s;
    const std::string help = sub ? "pyrelite-cli " + sub->get_name() + " --help" : "pyrelite-cli --help";
    std::cerr << "pyrelite-cli: " << printable(message) << ". See '" << help << "'.\n";
    return exit_status::usage;
}

// "run, verify, info, history": the subcommands in the order of --help.
std::string subcommand_list(const CLI::App& app) {
    std::string list;
    for (const CLI::App* sub : app.get_subcommands({})) list += (list.empty() ? "" : ", ") + sub->get_name();
    return list;
}

// A first argument that is neither an option nor a subcommand is a mistyped subcommand.
std::string subcommand_error(const CLI::App& app, const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return "no subcommand given (" + subcommand_list(app) + ")";
    const std::string& first = arguments[1];
    if (first.empty() || first[0] != '-') {
        for (const CLI::App* sub : app.get_subcommands({})) {
            if (sub->check_name(first)) return {};
        }
        return "unknown subcommand '" + first + "' (" + subcommand_list(app) + ")";
    }
    return {};
}

// An option given an empty value ("--image ''", usually an unset shell variable) is a mistake: taking
// it as "not given" would quietly do something else, like rendering the whole image for --tiles "".
std::string empty_value_error(const CLI::App& sub) {
    for (const CLI::Option* option : sub.get_options()) {
        if (option->get_expected_min() == 0 && option->get_type_size_max() == 0) continue;  // a flag
        for (const std::string& value : option->results()) {
            if (value.empty()) return option->get_name() + " needs a value, not an empty text";
        }
    }
    return {};
}

int run_cli(const std::vector<std::string>& arguments) {
    CLI::App app{"Pyrelite CPU benchmark: renders a fixed path-traced scene and scores the time it takes.",
                 "pyrelite-cli"};
    // Options are "--name" on every system. CLI11 would also take "/name" on Windows, where
    // "/data/runs.jsonl" is a path from the drive's root. Set before the subcommands, which inherit it.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", version_text);
    app.require_subcommand(1);

    RunOptions run;
    std::string tiles_text;
    CLI::App* run_cmd = app.add_subcommand("run", "Run the benchmark (1920 x 1080, 128 samples, depth 50) and score it");
    bool single_flag = false, multi_flag = false, both_flag = false;
    run_cmd->add_flag("--single", single_flag, "One worker thread");
    run_cmd->add_flag("--multi", multi_flag, "One worker per logical processor this process may use (the default)");
    run_cmd->add_flag("--both", both_flag, "Single-core, then multi-core, as the window's Run Both");
    run_cmd->add_option("--threads", run.threads, "Worker threads of the multi-core run");
    run_cmd->add_option("--width", run.width, "Custom image width (not a benchmark score)");
    run_cmd->add_option("--height", run.height, "Custom image height (not a benchmark score)");
    run_cmd->add_option("--samples", run.samples, "Custom samples per pixel (not a benchmark score)");
    run_cmd->add_option("--depth", run.depth, "Custom maximum bounces (not a benchmark score)");
    run_cmd->add_option("--tile", run.tile_size, "Custom tile size (not a benchmark score)");
    CLI::Option* tiles_option =
        run_cmd->add_option("--tiles", tiles_text, "Render only these tiles, e.g. 0,990-995 (a spot check, not a score)");
    run_cmd->add_option("--repeat", run.repeat,
                        "Run N times (1 to 100) and summarise: median, minimum, maximum, spread. With --both the "
                        "types alternate, so that a change in the machine during the series (other load, heat) "
                        "touches both alike");
    run_cmd->add_option("--image", run.image_path, "Write the final image to this PNG file");
    auto* run_json_flag =
        run_cmd->add_flag("--json", run.json, "Print each completed run as one JSON line; human text goes to stderr");
    run_cmd
        ->add_flag("--anonymize", run.anonymize,
                   "With --json: the machine's name replaced by a pseudonym (a salted hash), to publish")
        ->needs(run_json_flag);
    run_cmd->add_option("--salt", run.salt, "The salt of the pseudonym (default: one kept in the user's data folder)");
    bool no_history = false;
    run_cmd->add_flag("--no-history", no_history, "Record nothing in the results history");

    CLI::App* verify_cmd =
        app.add_subcommand("verify", "Render 2 % of the image on all threads and check it against the reference");

    bool info_json = false;
    CLI::App* info_cmd = app.add_subcommand("info", "Show the machine's facts");
    info_cmd->add_flag("--json", info_json, "Print them as one JSON object");

    HistoryCommandOptions history;
    CLI::App* history_cmd = app.add_subcommand("history", "List the recorded runs, newest first");
    history_cmd->add_flag("--json", history.json, "Print the history file's document");
    history_cmd->add_option("--delete", history.delete_number, "Delete the run numbered N in the listing");

    StressOptions stress;
    CLI::App* stress_cmd = app.add_subcommand(
        "stress", "Stability test: render standard tiles without pause and check every one against the reference");
    stress_cmd->add_option("--minutes", stress.minutes, "How long to run (default 10; fractions allowed)");
    stress_cmd->add_option("--threads", stress.threads,
                           "Worker threads (default: one per logical processor this process may use)");
    stress_cmd->add_flag("--stop-on-error", stress.stop_on_error, "Stop at the first tile that differs");
    stress_cmd->add_flag("--json", stress.json,
                         "Print each status line, each wrong tile and the summary as JSON lines; human text goes to stderr");
    stress_cmd->footer(
        "Exit status: 0 every tile matched; 3 a tile differed (also when cancelled afterwards); 130 cancelled; "
        "1 a worker failed, or the test ended before it had checked a single tile.");

    ScalingOptions scaling;
    std::string scaling_threads;
    CLI::App* scaling_cmd = app.add_subcommand(
        "scaling", "How throughput grows from one worker to every processor: checked standard tiles, never a score");
    auto* scaling_threads_option = scaling_cmd->add_option(
        "--threads", scaling_threads, "Worker counts to measure, such as 1,2,4,8 (default: 1, 2, 4, ... , cores, all)");
    scaling_cmd->add_option("--seconds", scaling.seconds, "About how long each point runs (default 10)");
    scaling_cmd->add_flag("--json", scaling.json,
                          "Print one JSON object per point and a summary; the table and progress go to stderr");
    scaling_cmd->footer("Exit status: 0 every point measured; 3 a tile differed (the sweep stops); 130 cancelled; "
                        "1 a worker failed.");

    CompareOptions compare;
    std::string compare_type;
    bool compare_json = false, compare_csv = false;
    CLI::App* compare_cmd = app.add_subcommand(
        "compare", "Rank the results of many machines: history.json files and 'run --json' lines (- reads stdin)");
    compare_cmd->add_option("FILE", compare.files, "A history.json file or a file of 'run --json' lines")->required();
    compare_cmd->add_option("--type", compare_type, "Only this ranking: single or multi")
        ->check(CLI::IsMember({stored_name(RunType::single), stored_name(RunType::multi)}));
    auto* compare_json_flag = compare_cmd->add_flag("--json", compare_json, "Print the comparison as one JSON object");
    compare_cmd->add_flag("--csv", compare_csv, "Print the comparison as CSV, one run a row")->excludes(compare_json_flag);
    std::string compare_by = "score";
    compare_cmd
        ->add_option("--by", compare_by,
                     "Rank by score (the default) or by energy: joules per image, least first, for runs that "
                     "measured it")
        ->check(CLI::IsMember({"score", "energy"}));
    std::string compare_group;
    compare_cmd
        ->add_option("--group", compare_group,
                     "cpu: group machines with the same processor and thread count and name those slow for their "
                     "group (the default when more than one machine shares them); none: do not")
        ->check(CLI::IsMember({"cpu", "none"}));
    compare_cmd->add_flag("--anonymize", compare.anonymize,
                          "Replace machine names by pseudonyms (a salted hash) and files by their place, to publish");
    compare_cmd->add_option("--salt", compare.salt,
                            "The salt of the pseudonyms (default: one kept in the user's data folder)");
    compare_cmd
        ->add_option("--baseline", compare.baseline,
                     "Compare each machine with the median of this file's runs of its version, type, processor and "
                     "thread count")
        ->type_name("FILE");
    compare_cmd->footer(
        "Exit status: 0 compared; 1 a file or a line could not be read, or no machine could be held against the "
        "baseline; 2 bad arguments; 4 a machine is below the baseline by more than --fail-below.");
    auto* fail_below_option =
        compare_cmd
            ->add_option("--fail-below", compare.fail_below_percent,
                         "With --baseline: exit with status 4 when a machine is below the baseline by more than PCT %")
            ->type_name("PCT")
            ->check(CLI::Range(0.0, 100.0));

    ReportOptions report;
    CLI::App* report_cmd = app.add_subcommand(
        "report", "One HTML page of charts and tables from history files and 'run', 'stress' and 'scaling' --json output");
    report_cmd->add_option("FILE", report.files, "A history.json, --json output of run, stress or scaling, or a report")
        ->required();
    report_cmd->add_option("-o,--output", report.output, "The page to write (default report.html; - writes stdout)");
    report_cmd->footer(
        "Exit status: 0 the page was written from every file; 1 a file or a line of one could not be read (the page "
        "shows the rest and names them), nothing in the files to show, or the page could not be written; 2 bad "
        "arguments.");

    try {
        std::vector<const char*> words;
        if (arguments.empty()) words.push_back("pyrelite-cli");  // a start without even a program name
        for (const std::string& argument : arguments) words.push_back(argument.c_str());
        app.parse(static_cast<int>(words.size()), words.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string subcommand = subcommand_error(app, arguments);
        return usage_error(app, subcommand.empty() ? e.what() : subcommand);
    }
    for (const CLI::App* sub : app.get_subcommands()) {
        if (std::string error = empty_value_error(*sub); !error.empty()) return usage_error(app, error);
    }

    if (run_cmd->parsed()) {
        if (single_flag + multi_flag + both_flag > 1) return usage_error(app, "choose one of --single, --multi and --both");
        if (single_flag) run.mode = RunMode::single;
        if (both_flag) run.mode = RunMode::both;
        if (tiles_option->count() > 0) {
            if (std::string error = run_options_error(run, 1); !error.empty()) return usage_error(app, error);
            std::string error;
            if (!parse_tile_list(tiles_text, image_tile_count(run), run.tiles, error)) return usage_error(app, error);
        }
        run.record_history = !no_history;
        if (!run.salt.empty() && !run.anonymize) return usage_error(app, "--salt needs --anonymize");
        return run_benchmark_command(run, std::cout, std::cerr);
    }
    if (verify_cmd->parsed()) return run_verify_command(std::cout, std::cerr);
    if (info_cmd->parsed()) return run_info_command(info_json, std::cout);
    if (history_cmd->parsed()) return run_history_command(history, std::cout, std::cerr);
    if (stress_cmd->parsed()) return run_stress_command(stress, std::cout, std::cerr);
    if (scaling_cmd->parsed()) {
        if (scaling_threads_option->count() > 0) {
            std::string error;
            const std::int32_t max = std::max(max_typed_threads, logical_processor_count());
            if (!parse_thread_list(scaling_threads, max, scaling.threads, error)) return usage_error(app, error);
        }
        return run_scaling_command(scaling, std::cout, std::cerr);
    }
    if (compare_cmd->parsed()) {
        compare.type = parse_run_type(compare_type);
        if (compare_json) compare.format = CompareFormat::json;
        if (compare_csv) compare.format = CompareFormat::csv;
        if (compare_by == "energy") compare.by = CompareBy::energy;
        if (compare_group == "cpu") compare.group = CompareGrouping::cpu;
        if (compare_group == "none") compare.group = CompareGrouping::none;
        if (fail_below_option->count() > 0 && compare.baseline.empty()) {
            return usage_error(app, "--fail-below needs --baseline FILE");
        }
        if (!compare.salt.empty() && !compare.anonymize) return usage_error(app, "--salt needs --anonymize");
        return run_compare_command(compare, std::cin, std::cout, std::cerr);
    }
    if (report_cmd->parsed()) return run_report_command(report, std::cin, std::cout, std::cerr);
    return exit_status::usage;
}

}  // namespace

int main(int argc, char** argv) {
    CheckedStandardOutput output;
    try {
        return output.finish(run_cli(program_arguments(argc, argv)));
    } catch (const std::bad_alloc&) {
        // A custom image too large for the memory the machine (or a limit) allows: a plain message,
        // not an abort with a core dump.
        std::cerr << "pyrelite-cli: out of memory: this run needs more memory than is available\n";
        return exit_status::failure;
    }
}
