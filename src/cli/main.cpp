// pyrelite-cli: the benchmark without a window, for servers, scripts and CI.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/worker_count.h"
#include "cli/checked_standard_output.h"
#include "cli/compare_command.h"
#include "cli/exit_status.h"
#include "cli/history_command.h"
#include "cli/info_command.h"
#include "cli/report_command.h"
#include "cli/run_command.h"
#include "cli/scaling_command.h"
#include "cli/stress_command.h"
#include "cli/usage_error.h"
#include "platform/command_line.h"
#include "platform/write_signals.h"
#include "pyrelite_version.h"
#include "text/count_text.h"
#include "text/printable_text.h"

namespace {

using namespace pyrelite;

// Turns the command line into a call of one subcommand and hands its result back as the exit
// status. main passes the arguments to run_cli, which registers the subcommands with their options
// bound to the fields of one CommandLine, parses, and then picks the command to run. Parsing fills
// the fields first; the start functions then turn texts such as a tile list into typed options and
// refuse combinations that make no sense. A mistake found on the way ends in usage_error, whose
// value becomes the status, so the command is not started. Options are bound by reference, so the
// CommandLine must stay in place until the command has returned.
const std::string version_text = std::string("pyrelite-cli ") + program_version;

// One line naming the problem and where to read more; never CLI11's multi-line default.
int usage_error(const CLI::App& app, const std::string& message) {
    // Without an argument, get_subcommands lists those found while parsing. run_cli allows one, so
    // the last is the one named; when parsing failed before reaching it, the pointer stays null
    // and an empty name is passed on.
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands()) sub = s;
    return pyrelite::usage_error(std::cerr, sub ? sub->get_name() : std::string(), message);
}

// "run, verify, info, history": the subcommands in the order of --help.
std::string subcommand_list(const CLI::App& app) {
    // The empty filter asks for all registered subcommands, whether or not they were named on the
    // command line. The separator is put before a name unless the list is still empty, so nothing
    // trails at the end.
    std::string list;
    for (const CLI::App* sub : app.get_subcommands({})) list += (list.empty() ? "" : ", ") + sub->get_name();
    return list;
}

// A first argument that is neither an option nor a subcommand is a mistyped subcommand.
std::string subcommand_error(const CLI::App& app, const std::vector<std::string>& arguments) {
    // arguments[0] is the program's name, so fewer than two entries means nothing was typed after
    // it. Returning here also keeps the access to arguments[1] below within range.
    if (arguments.size() < 2) return "no subcommand given (" + subcommand_list(app) + ")";
    const std::string& first = arguments[1];
    // An empty first argument counts as a mistyped subcommand too, and testing for it first keeps
    // first[0] from being read on an empty text.
    if (first.empty() || first[0] != '-') {
        for (const CLI::App* sub : app.get_subcommands({})) {
            // The subcommand exists, so the mistake lies elsewhere; the empty text tells
            // parse_arguments to try its next explanation.
            if (sub->check_name(first)) return {};
        }
        return "unknown subcommand '" + first + "' (" + subcommand_list(app) + ")";
    }
    return {};
}

// The number of single-character edits that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // One row of the usual distance table is enough: after round i, row[j] holds the edits from
    // the first i characters of `a` to the first j of `b`. At the start i is 0, so row[j] is j
    // insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The cell up and to the left, which the loop is about to overwrite. It has to be saved
        // before row[0] becomes i, the cost of deleting i characters.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // At this point row[j] is still the previous round's value and row[j - 1] already this
            // round's. The three choices are deleting from `a`, inserting from `b`, and keeping or
            // replacing a character. For "ab" and "b" the row goes from 0,1 to 1,1 to 2,1, so the
            // result is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An option the subcommand does not have ("--thread"), named, with the one it most likely meant
// ("--threads"), where CLI11 would only list the arguments it did not expect.
std::string unknown_option_error(const CLI::App& app, const std::vector<std::string>& arguments) {
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : app.get_subcommands()) sub = s;
    // With no subcommand recognised there is no set of options to compare with, so the caller
    // falls back on CLI11's own message.
    if (sub == nullptr) return {};
    for (const std::string& argument : arguments) {
        if (!argument.starts_with("--") || argument == "--") continue;
        // Cuts off an attached value, so "--threads=8" is looked up as "--threads". Without an
        // equals sign find returns npos and substr keeps the whole argument.
        const std::string name = argument.substr(0, argument.find('='));
        if (sub->get_option_no_throw(name) != nullptr) continue;
        std::string closest;
        // The comparison below is strict, so at most two edits are accepted: "thred" still leads
        // to "threads" (2), while "thrd" is 3 edits away from it and does not.
        std::size_t best = 3;  // more edits than this is another word
        for (const CLI::Option* option : sub->get_options()) {
            for (const std::string& known : option->get_lnames()) {
                // get_lnames gives long names without their dashes, so the two dashes typed are
                // dropped before comparing. Lowering `best` at a match means a later name must be
                // strictly closer; on a tie the option registered first is kept.
                const std::size_t distance = edit_distance(name.substr(2), known);
                if (distance < best) best = distance, closest = "--" + known;
            }
        }
        // The first unknown option ends the search, so one mistake is reported at a time. The
        // typed name goes through printable because it is the user's own text; the suggestion
        // comes from the registered names.
        return "unknown option " + printable(name) + (closest.empty() ? "" : " (did you mean " + closest + "?)");
    }
    return {};
}

// An option given an empty value ("--image ''", usually an unset shell variable) is a mistake: taking
// it as "not given" would quietly do something else, like rendering the whole image for --tiles "".
std::string empty_value_error(const CLI::App& sub) {
    for (const CLI::Option* option : sub.get_options()) {
        if (option->get_expected_min() == 0 && option->get_type_size_max() == 0) continue;  // a flag
        // An option that was not given has no results and passes, so this finds just the texts the
        // user did type as empty.
        for (const std::string& value : option->results()) {
            if (value.empty()) return option->get_name() + " needs a value, not an empty text";
        }
    }
    return {};
}

// A number option's check, from `low` to `high`: CLI11's own range passes "nan", which compares false
// with every bound, and calls a text that is no number ("5 ") out of range.
CLI::Validator finite_number(double low = -std::numeric_limits<double>::infinity(),
                             double high = std::numeric_limits<double>::infinity()) {
    // CLI11 takes an empty text from a validator as success and anything else as the error
    // message, hence the empty string at the end. The bounds are captured by value because the
    // validator outlives this call.
    return CLI::Validator(
        [low, high](std::string& text) {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value)) return "'" + printable(text) + "' is not a number";
            // Conversion accepts words such as "nan" and "inf" as doubles, so they are turned away
            // here, before the comparisons that "nan" would slip through.
            if (!std::isfinite(value)) return std::string("not a number");
            // Both ends are allowed: with 0 to 100, 0 and 100 pass and 100.5 is refused. With the
            // default infinite bounds no finite value can fail here, so a plain finite_number()
            // checks the form of the number and leaves its range open.
            if (value < low || value > high) {
                return "must be from " + number_text(low, "%g") + " to " + number_text(high, "%g") + ", not " +
                       printable(text);
            }
            return std::string();
        },
        std::isinf(low) ? "" : "from " + number_text(low, "%g") + " to " + number_text(high, "%g"), "finite");
}

// The command line as CLI11 fills it in, one struct per subcommand: the subcommand (whether it was
// named), its options, and the texts and flags some of them are made from once parsing is done.
struct RunArguments {
    // Points to an object the CLI::App owns, so it is valid as long as the app is.
    // run_chosen_command asks it whether the subcommand was named.
    CLI::App* command = nullptr;
    RunOptions options;
    // Kept apart from options.mode so that start_benchmark can count how many of the three modes
    // were asked for; writing straight to the mode would lose a contradiction.
    bool single = false, multi = false, both = false, no_history = false;
    // Held as text because they cannot be converted while parsing: a tile list depends on the
    // image's size, whose options may come later on the line, and --repeat takes either a number
    // or a word.
    std::string tiles_text, repeat_text;
    CLI::Option* tiles = nullptr;
    std::vector<CLI::Option*> auto_only;  // the options that shape --repeat auto
};

// The flag is passed to run_info_command as it is, so no options struct is needed.
struct InfoArguments {
    CLI::App* command = nullptr;
    bool json = false;
};

struct HistoryArguments {
    CLI::App* command = nullptr;
    HistoryCommandOptions options;
};

struct StressArguments {
    CLI::App* command = nullptr;
    StressOptions options;
};

// The thread list stays text until start_scaling knows the highest worker count allowed. The
// option pointer tells a list that was given from the default.
struct ScalingArguments {
    CLI::App* command = nullptr;
    ScalingOptions options;
    std::string threads_text;
    CLI::Option* threads = nullptr;
};

struct CompareArguments {
    CLI::App* command = nullptr;
    CompareOptions options;
    // Words as typed, turned into the enums of CompareOptions by start_compare. A word that was
    // not given matches none of its cases, which leaves the default in `options` alone.
    std::string type, by = "score", group, undetermined;
    bool json = false, csv = false;
    // Kept to ask whether the option was given at all, which its number cannot tell: 0 is a value
    // the user may type.
    CLI::Option* fail_below = nullptr;
};

struct ReportArguments {
    CLI::App* command = nullptr;
    ReportOptions options;
};

// CLI11 keeps references to these fields from registration on and writes through them while
// parsing. The object must therefore not be copied or moved in between, or the parsed values would
// land in the old one.
struct CommandLine {
    RunArguments run;
    CLI::App* verify = nullptr;
    InfoArguments info;
    HistoryArguments history;
    StressArguments stress;
    ScalingArguments scaling;
    CompareArguments compare;
    ReportArguments report;
};

// Registers the options and where their values go; checks that involve several options wait for
// start_benchmark, since the order on the command line is free.
void add_run_command(CLI::App& app, RunArguments& run) {
    RunOptions& options = run.options;
    CLI::App* cmd = run.command =
        app.add_subcommand("run", "Run the benchmark (1920 x 1080, 128 samples, depth 50) and score it");
    cmd->add_flag("--single", run.single, "One worker thread");
    cmd->add_flag("--multi", run.multi, "One worker per logical processor this process may use (the default)");
    cmd->add_flag("--both", run.both, "Single-core, then multi-core, as the window's Run Both");
    cmd->add_option("--threads", options.threads, "Worker threads of the multi-core run");
    cmd->add_option("--width", options.width, "Custom image width (not a benchmark score)");
    cmd->add_option("--height", options.height, "Custom image height (not a benchmark score)");
    cmd->add_option("--samples", options.samples, "Custom samples per pixel (not a benchmark score)");
    cmd->add_option("--depth", options.depth, "Custom maximum bounces (not a benchmark score)");
    cmd->add_option("--tile", options.tile_size, "Custom tile size (not a benchmark score)");
    // The returned option is stored because start_benchmark resolves the list only when it was
    // given, after --width, --height and --tile are known.
    run.tiles = cmd->add_option("--tiles", run.tiles_text,
                                "Render only these tiles, e.g. 0,990-995 (a spot check, not a score)");
    cmd->add_option("--repeat", run.repeat_text,
                    "Run N times (1 to 100) and summarise: median with its 95 % interval, minimum, maximum, spread. "
                    "auto: at least 3 runs, then until the spread is small enough or a cap is reached. With --both "
                    "the types alternate, so that a change in the machine during the series (other load, heat) "
                    "touches both alike")
        ->type_name("N|auto");
    // start_benchmark walks this list to refuse these options without --repeat auto. A new option
    // that only shapes the automatic series belongs in it, or it would be accepted and have no
    // effect on a fixed count.
    run.auto_only = {
        cmd->add_option("--target-spread", options.target_spread_percent,
                        "With --repeat auto: stop once every type's spread (median absolute deviation) is at most "
                        "PCT % (default 1.5)")
            ->type_name("PCT")
            ->check(finite_number()),
        cmd->add_option("--max-runs", options.max_runs, "With --repeat auto: at most N runs of each type (default 10)"),
        cmd->add_option("--max-minutes", options.max_minutes,
                        "With --repeat auto: start no run that would end after M minutes of the series (default 60)")
            ->type_name("M")
            ->check(finite_number()),
    };
    cmd->add_option("--soak", options.soak_seconds,
                    "Render checked standard tiles on every worker for S seconds before each run's clock starts, so "
                    "that a processor that boosts while cool is measured in its steady state (default 0)")
        ->type_name("S")
        ->check(finite_number());
    cmd->add_option("--cooldown", options.cooldown_seconds,
                    "Wait S seconds before each run of a series but the first (default 0)")
        ->type_name("S")
        ->check(finite_number());
    cmd->add_option("--image", options.image_path, "Write the final image to this PNG file");
    // The pointer is needed for --anonymize below, which CLI11 then rejects at parsing unless
    // --json is there too.
    auto* json_flag =
        cmd->add_flag("--json", options.json, "Print each completed run as one JSON line; human text goes to stderr");
    cmd->add_flag("--anonymize", options.anonymize,
                  "With --json: the machine's name replaced by a pseudonym (a salted hash), to publish")
        ->needs(json_flag);
    // That this needs --anonymize is checked in start_benchmark, not here.
    cmd->add_option("--salt", options.salt, "The salt of the pseudonym (default: one kept in the user's data folder)");
    cmd->add_flag("--no-history", run.no_history, "Record nothing in the results history");
}

// Takes no options, so the pointer that tells whether it was named is all the caller has to keep.
CLI::App* add_verify_command(CLI::App& app) {
    return app.add_subcommand("verify", "Render 2 % of the image on all threads and check it against the reference");
}

void add_info_command(CLI::App& app, InfoArguments& info) {
    info.command = app.add_subcommand("info", "Show the machine's facts");
    info.command->add_flag("--json", info.json, "Print them as one JSON object");
}

void add_history_command(CLI::App& app, HistoryArguments& history) {
    history.command = app.add_subcommand("history", "List the recorded runs, newest first");
    history.command->add_flag("--json", history.options.json, "Print the history file's document");
    history.command->add_option("--delete", history.options.delete_number, "Delete the run numbered N in the listing");
}

// All options bind straight to StressOptions and need no conversion, so run_chosen_command passes
// them on without a start function of its own.
void add_stress_command(CLI::App& app, StressArguments& stress) {
    StressOptions& options = stress.options;
    CLI::App* cmd = stress.command = app.add_subcommand(
        "stress", "Stability test: render standard tiles without pause and check every one against the reference");
    cmd->add_option("--minutes", options.minutes, "How long to run (default 10; fractions allowed)");
    cmd->add_option("--threads", options.threads,
                    "Worker threads (default: one per logical processor this process may use)");
    cmd->add_flag("--stop-on-error", options.stop_on_error, "Stop at the first tile that differs");
    cmd->add_flag("--json", options.json,
                  "Print each status line, each wrong tile and the summary as JSON lines; human text goes to stderr");
}

void add_scaling_command(CLI::App& app, ScalingArguments& scaling) {
    CLI::App* cmd = scaling.command = app.add_subcommand(
        "scaling", "How throughput grows from one worker to every processor: checked standard tiles, never a score");
    // Taken as text because it is a list, unlike the single number --threads takes in `run` and
    // `stress`.
    scaling.threads = cmd->add_option("--threads", scaling.threads_text,
                                      "Worker counts to measure, such as 1,2,4,8 (default: 1, 2, 4, ... , cores, all)");
    cmd->add_option("--seconds", scaling.options.seconds, "About how long each point runs (default 10)");
    cmd->add_flag("--json", scaling.options.json,
                  "Print one JSON object per point and a summary; the table and progress go to stderr");
}

// The options of `compare` that look at machines rather than runs: groups, pseudonyms, a baseline.
void add_fleet_options(CLI::App& cmd, CompareArguments& compare) {
    CompareOptions& options = compare.options;
    // IsMember refuses other words while parsing, so start_compare needs no branch for an unknown
    // one. The same holds for --undetermined, --type and --by.
    cmd.add_option("--group", compare.group,
                   "cpu: group machines with the same processor and thread count and name those slow for their "
                   "group (the default when more than one machine shares them); none: do not")
        ->check(CLI::IsMember({"cpu", "none"}));
    cmd.add_flag("--anonymize", options.anonymize,
                 "Replace machine names by pseudonyms (a salted hash) and files by their place, to publish");
    cmd.add_option("--salt", options.salt, "The salt of the pseudonyms (default: one kept in the user's data folder)");
    cmd.add_option("--baseline", options.baseline,
                   "Compare each machine's runs with this file's runs of its version, type, processor and thread "
                   "count")
        ->type_name("FILE");
    // Limited to 0 to 100, so "--fail-below 120" fails while parsing. That a baseline is there as
    // well is checked in start_compare.
    compare.fail_below =
        cmd.add_option("--fail-below", options.fail_below_percent,
                       "With --baseline: exit with status 4 when a machine's runs are significantly below the "
                       "baseline's by more than PCT %; one that too few runs or too much spread leave undetermined "
                       "exits with 6")
            ->type_name("PCT")
            ->check(finite_number(0.0, 100.0));
    // "status" is accepted but has no branch in start_compare: it stands for the default, which is
    // left as it is.
    cmd.add_option("--undetermined", compare.undetermined,
                   "With --fail-below, what an undetermined machine does to the exit status: status (its own, 6; the "
                   "default), fail (4, as below) or pass (0)")
        ->check(CLI::IsMember({"status", "fail", "pass"}));
    cmd.add_flag("--fail-on-wrong", options.fail_on_wrong,
                 "Exit with status 3 when a run's image differs from the reference (--baseline always does)");
    cmd.add_option("--expect", options.expect,
                   "The machines that must have sent runs, as node01,node02 or @FILE (a name a line); a missing one "
                   "exits with status 5")
        ->type_name("NAMES|@FILE");
}

// Two sets compared instead of machines ranked.
void add_two_set_options(CLI::App& cmd, CompareArguments& compare) {
    CompareOptions& options = compare.options;
    cmd.add_option("--a", options.a_files, "Set A's files (the before, the reference): compare them with --b's")
        ->type_name("FILE");
    cmd.add_option("--b", options.b_files, "Set B's files: how much faster or slower than A, and how sure")
        ->type_name("FILE");
    cmd.add_option("--margin", options.margin_percent,
                   "A change whose 95 % interval lies within PCT % either way is \"the same\" (default 2)")
        ->type_name("PCT")
        ->check(finite_number(0.0, 100.0));
}

void add_compare_command(CLI::App& app, CompareArguments& compare) {
    CLI::App* cmd = compare.command = app.add_subcommand(
        "compare", "Rank the results of many machines: history.json files and 'run --json' lines (- reads stdin)");
    cmd->add_option("FILE", compare.options.files, "A history.json file or a file of 'run --json' lines");
    // The accepted words come from stored_name, so they follow the names used for the run types
    // elsewhere instead of being spelled out a second time.
    cmd->add_option("--type", compare.type, "Only this ranking: single or multi")
        ->check(CLI::IsMember({stored_name(RunType::single), stored_name(RunType::multi)}));
    auto* json_flag = cmd->add_flag("--json", compare.json, "Print the comparison as one JSON object");
    // Excluding --json makes the two formats a parse error together, so start_compare can set the
    // format from either flag without ranking them.
    cmd->add_flag("--csv", compare.csv, "Print the comparison as CSV, one run a row")->excludes(json_flag);
    cmd->add_option("--by", compare.by,
                    "Rank by score (the default) or by energy: joules per image, least first, for runs that "
                    "measured it")
        ->check(CLI::IsMember({"score", "energy"}));
    add_fleet_options(*cmd, compare);
    add_two_set_options(*cmd, compare);
}

void add_report_command(CLI::App& app, ReportArguments& report) {
    CLI::App* cmd = report.command = app.add_subcommand(
        "report",
        "One HTML page of charts and tables from history files and 'run', 'stress' and 'scaling' --json output");
    cmd->add_option("FILE", report.options.files,
                    "A history.json, --json output of run, stress or scaling, or a report");
    cmd->add_option("--a", report.options.a_files, "Set A's files: the page compares them with --b's, and shows them")
        ->type_name("FILE");
    cmd->add_option("--b", report.options.b_files, "Set B's files")->type_name("FILE");
    cmd->add_option("--margin", report.options.margin_percent,
                    "With --a and --b: a change whose 95 % interval lies within PCT % either way is \"the same\" "
                    "(default 2)")
        ->type_name("PCT")
        ->check(finite_number(0.0, 100.0));
    cmd->add_option("-o,--output", report.options.output, "The page to write (default report.html; - writes stdout)");
}

// Every subcommand, in the order --help lists them.
void add_subcommands(CLI::App& app, CommandLine& line) {
    // The calls' order is also the order of the list in subcommand_list's error messages.
    add_run_command(app, line.run);
    line.verify = add_verify_command(app);
    add_info_command(app, line.info);
    add_history_command(app, line.history);
    add_stress_command(app, line.stress);
    add_scaling_command(app, line.scaling);
    add_compare_command(app, line.compare);
    add_report_command(app, line.report);
    // The filter that accepts everything is needed: without one, CLI11 returns the subcommands
    // already parsed, and before parsing there are none. The loop comes after the registrations so
    // that each subcommand gets its footer.
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        sub->footer(exit_status::footer(sub->get_name()));
    }
}

// Parses `arguments` into the options bound to them. An exit status when that is all there is to
// do: help or the version printed, or a bad argument said in one line.
std::optional<int> parse_arguments(CLI::App& app, const std::vector<std::string>& arguments) {
    try {
        // Holds pointers into the strings of `arguments`, which outlive the parse. CLI11 treats
        // the first word as the program's name, which is why the list must not be empty.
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
        // The explanations go from the most basic mistake to the most specific: a wrong
        // subcommand, then an unknown option, then CLI11's own text, which covers the rest, such
        // as a value a validator refused. "rnu" therefore gives "unknown subcommand 'rnu'" with
        // the list.
        std::string message = subcommand_error(app, arguments);
        if (message.empty()) message = unknown_option_error(app, arguments);
        return usage_error(app, message.empty() ? e.what() : message);
    }
    // Runs after a successful parse, since CLI11 accepts an empty text for a string option. It
    // looks at the options of the subcommand that was named.
    for (const CLI::App* sub : app.get_subcommands()) {
        if (std::string error = empty_value_error(*sub); !error.empty()) return usage_error(app, error);
    }
    return std::nullopt;
}

// The options' checks that CLI11 cannot make, then the benchmark.
int start_benchmark(const CLI::App& app, RunArguments& run) {
    RunOptions& options = run.options;
    // The flags add up as 0 or 1, so a sum above 1 means at least two were given. With none, or
    // with --multi, the mode keeps its default.
    if (run.single + run.multi + run.both > 1) return usage_error(app, "choose one of --single, --multi and --both");
    if (run.single) options.mode = RunMode::single;
    if (run.both) options.mode = RunMode::both;
    if (run.tiles->count() > 0) {
        // The image's size first: its tile count decides which tiles exist.
        if (std::string error = run_options_error(options, usable_processors()); !error.empty()) {
            return usage_error(app, error);
        }
        std::string error;
        // The list is checked against the tile count of this very image, so a smaller custom size
        // also narrows the tiles that may be named.
        if (!parse_tile_list(run.tiles_text, image_tile_count(options), options.tiles, error)) {
            return usage_error(app, error);
        }
    }
    if (!run.repeat_text.empty()) {
        if (run.repeat_text == "auto") {
            options.repeat_auto = true;
        } else {
            std::int32_t count = 0;
            const char* end = run.repeat_text.data() + run.repeat_text.size();
            // from_chars skips no spaces and takes no plus sign, and it stops at the first
            // character that does not fit. "5x" therefore leaves `at` short of the end, and
            // "99999999999" sets an error because it exceeds 32 bits; both get the message below.
            // This tests the form, not the range.
            const auto [at, ec] = std::from_chars(run.repeat_text.data(), end, count);
            if (ec != std::errc() || at != end) {
                return usage_error(app, "--repeat takes a number of runs (1 to 100) or auto, not '" +
                                            printable(run.repeat_text) + "'");
            }
            options.repeat = count;
        }
    }
    // Has to follow the block above, which sets repeat_auto. "--max-runs 5" alone or with
    // "--repeat 3" is refused here instead of being ignored.
    for (const CLI::Option* option : run.auto_only) {
        if (option->count() > 0 && !options.repeat_auto) {
            return usage_error(app, option->get_name() + " shapes --repeat auto, which was not asked for");
        }
    }
    options.record_history = !run.no_history;
    // A salt has an effect only on pseudonyms, so giving one without asking for them is reported
    // instead of dropped.
    if (!options.salt.empty() && !options.anonymize) return usage_error(app, "--salt needs --anonymize");
    return run_benchmark_command(options, std::cout, std::cerr);
}

int start_scaling(const CLI::App& app, ScalingArguments& scaling) {
    // Without --threads the list in the options keeps its default and nothing is parsed.
    if (scaling.threads->count() > 0) {
        std::string error;
        // The upper limit for a typed count is derived from the processors this process may use,
        // so the same list can pass on one machine and be refused on another.
        const std::int32_t max = max_typed_workers(usable_processors());
        if (!parse_thread_list(scaling.threads_text, max, scaling.options.threads, error)) {
            return usage_error(app, error);
        }
    }
    return run_scaling_command(scaling.options, std::cout, std::cerr);
}

int start_compare(const CLI::App& app, CompareArguments& compare) {
    CompareOptions& options = compare.options;
    options.type = parse_run_type(compare.type);
    // At most one of these two applies, because the parser refuses --json with --csv; with
    // neither, the default format stays.
    if (compare.json) options.format = CompareFormat::json;
    if (compare.csv) options.format = CompareFormat::csv;
    if (compare.by == "energy") options.by = CompareBy::energy;
    if (compare.group == "cpu") options.group = CompareGrouping::cpu;
    if (compare.group == "none") options.group = CompareGrouping::none;
    if (compare.undetermined == "fail") options.undetermined = UndeterminedPolicy::fail;
    if (compare.undetermined == "pass") options.undetermined = UndeterminedPolicy::pass;
    // Tests whether the option was given, not its number, so "--fail-below 0" without a baseline
    // is refused as well.
    if (compare.fail_below->count() > 0 && options.baseline.empty()) {
        return usage_error(app, "--fail-below needs --baseline FILE");
    }
    if (!options.salt.empty() && !options.anonymize) return usage_error(app, "--salt needs --anonymize");
    return run_compare_command(options, std::cin, std::cout, std::cerr);
}

// The subcommand named (CLI11 requires exactly one).
int run_chosen_command(const CLI::App& app, CommandLine& line) {
    // parsed() is true for the subcommand named on the command line, so one branch at most
    // applies. A new subcommand needs a branch here as well as its registration, or it would end
    // in the usage status at the bottom.
    if (line.run.command->parsed()) return start_benchmark(app, line.run);
    if (line.verify->parsed()) return run_verify_command(std::cout, std::cerr);
    if (line.info.command->parsed()) return run_info_command(line.info.json, std::cout);
    if (line.history.command->parsed()) return run_history_command(line.history.options, std::cout, std::cerr);
    if (line.stress.command->parsed()) return run_stress_command(line.stress.options, std::cout, std::cerr);
    if (line.scaling.command->parsed()) return start_scaling(app, line.scaling);
    if (line.compare.command->parsed()) return start_compare(app, line.compare);
    if (line.report.command->parsed()) return run_report_command(line.report.options, std::cin, std::cout, std::cerr);
    // Not reached while run_cli requires a subcommand, because parsing fails first; it gives the
    // function a defined result all the same.
    return exit_status::usage;
}

int run_cli(const std::vector<std::string>& arguments) {
    CLI::App app{"Pyrelite CPU benchmark: renders a fixed path-traced scene and scores the time it takes.",
                 "pyrelite-cli"};
    // Options are "--name" on every system. CLI11 would also take "/name" on Windows, where
    // "/data/runs.jsonl" is a path from the drive's root. Set before the subcommands, which inherit it.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", version_text);
    // One number means exactly one: none or two subcommands make the parse fail, which the
    // functions after it rely on.
    app.require_subcommand(1);
    // Lives until the chosen command returns, which covers both the parse that writes to it and
    // the command that reads its options.
    CommandLine line;
    add_subcommands(app, line);
    // A status here means that help or the version was printed or an error reported, so no command
    // runs. An empty optional lets the line continue.
    if (const std::optional<int> status = parse_arguments(app, arguments)) return *status;
    return run_chosen_command(app, line);
}

}  // namespace

int main(int argc, char** argv) {
    make_failed_writes_errors();
    // Declared outside the try block so that it still exists while the handler below runs.
    CheckedStandardOutput output;
    try {
        // The command's status passes through finish, whose result is what the process returns, so
        // the state of standard output can still count after the command is done.
        return output.finish(run_cli(program_arguments(argc, argv)));
    } catch (const std::bad_alloc&) {
        // A custom image too large for the memory the machine (or a limit) allows: a plain message,
        // not an abort with a core dump.
        std::cerr << "pyrelite-cli: out of memory: this run needs more memory than is available\n";
        return exit_status::failure;
    }
}
