#include "results/result_files.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "bench/records.h"
#include "bench/standard_image.h"
#include "history/history_json.h"
#include "platform/file_io.h"
#include "results/json_members.h"
#include "results/run_result.h"
#include "sysinfo/run_conditions.h"
#include "text/count_text.h"
#include "text/utf16_decoder.h"

namespace pyrelite {

namespace {

using nlohmann::json;

// A run takes under 1 KB however it is printed; these are far beyond any real file and still small
// enough that a file which is no results file is refused before it costs memory or minutes.
constexpr std::size_t max_line_bytes = std::size_t{1} << 20;
constexpr std::size_t max_value_bytes = std::size_t{1} << 20;
constexpr std::uint64_t max_file_bytes = std::uint64_t{256} << 20;  // 100,000 history runs take about 25 MB
constexpr std::size_t max_runs = 1'000'000;
// No result nests deeper than 3; parsing and freeing a deeper value costs recursion.
constexpr int max_nesting_depth = 64;

// More logical processors than any machine has: Linux can be built for at most 8192 (x86-64's
// NR_CPUS with MAXSMP), Windows runs on at most 2048, and `run` takes --threads up to 1024 or the
// machine's count. A larger count was not measured by this program.

const char* const not_a_run_line = "not a run of 'pyrelite-cli run --json'";

// Whether `tag` opens a page's results: report_results_opening, or the same script element with its
// attributes in another order, other spaces or single quotes, as an editor or a tool that rewrites HTML
// may leave it. Nothing else may be in it.
bool is_results_opening(std::string_view tag) {
    if (tag == report_results_opening) return true;
    if (!tag.starts_with("<script") || !tag.ends_with(">")) return false;
    std::string_view rest = tag.substr(7, tag.size() - 8);
    bool type = false, id = false;
    while (true) {
        const std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        if (start == 0) return false;  // attributes are separated by spaces
        rest.remove_prefix(start);
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos || rest.size() < equals + 3) return false;
        const std::string_view name = rest.substr(0, equals);
        const char quote = rest[equals + 1];
        if (quote != '"' && quote != '\'') return false;
        const std::size_t close = rest.find(quote, equals + 2);
        if (close == std::string_view::npos) return false;
        const std::string_view value = rest.substr(equals + 2, close - equals - 2);
        if (name == "type" && value == "application/json" && !type) {
            type = true;
        } else if (name == "id" && value == "pyrelite-results" && !id) {
            id = true;
        } else {
            return false;
        }
        rest.remove_prefix(close + 1);
    }
    return type && id;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What every run claims, against what can be worked out from its own figures.
std::string figures_problem(const RunResult& run) {
    return pyrelite::figures_problem(run.type, run.threads, run.time_seconds, run.score);
}

// Less power than this no processor package draws while it renders: a figure below it is made up.
constexpr double least_package_watts = 0.1;

// What a line says of the machine and the run's conditions, against what such figures can be.
std::string environment_problem(const RunResult& run) {
    const auto finite_at_least = [](const std::optional<double>& value, double low) {
        return !value || (std::isfinite(*value) && *value >= low);
    };
    const RunEnvironment& e = run.environment;
    if (!finite_at_least(e.steal_share, 0.0) || (e.steal_share && *e.steal_share > 1.0)) {
        return "its stolen time is not a share of 0 to 1";
    }
    if (!finite_at_least(e.throttle_events, 0.0)) return "its throttle events are not a count";
    if (!finite_at_least(e.energy_joules, 0.0) || e.energy_joules == 0.0) {
        return "its energy is not a positive number";
    }
    if (!finite_at_least(e.average_watts, 0.0) || e.average_watts == 0.0) {
        return "its power is not a positive number";
    }
    // The runner records the energy and the power together, and no processor package computes the
    // benchmark on less than a tenth of a watt: a figure for the energy ranking alone is no measurement.
    if (e.energy_joules.has_value() != e.average_watts.has_value()) {
        return "its energy and its power are not recorded together";
    }
    if (e.average_watts && *e.average_watts < least_package_watts) return "its power is less than any processor draws";
    // The runner gives the energy of the timed interval at the run's average power: the one follows
    // from the other and the time, which a line edited for a better energy ranking would forget.
    if (e.energy_joules && e.average_watts &&
        std::abs(*e.average_watts * run.time_seconds - *e.energy_joules) > 1e-3 * *e.energy_joules) {
        return "its energy does not match its power and time";
    }
    return {};
}

// Whether a line's run is the standard benchmark, whole, verified and scored is decided by what it
// rendered (its configuration, its tile count, its digest), not by the flags beside them: a flag is
// as easy to edit as any figure, and a hand-edited line would otherwise be ranked by its word.
void judge_line(FoundRun& run) {
    const RunResult& line = run.result;
    if (std::string problem = figures_problem(line); !problem.empty()) {
        run.failed_check = problem;
        return;
    }
    if (std::string problem = environment_problem(line); !problem.empty()) {
        run.failed_check = problem;
        return;
    }
    if (!line.config) {
        run.failed_check = "no configuration recorded";
        return;
    }
    const BenchmarkConfig& config = *line.config;
    if (config.threads != line.threads) {
        run.failed_check = "threads do not match its configuration";
        return;
    }
    if (!line.tiles_rendered) {
        run.failed_check = "no count of tiles rendered";
        return;
    }
    const std::int64_t rendered = *line.tiles_rendered;
    const std::int64_t total = tile_count_for(config.width, config.height, config.tile_size);
    if (rendered < 0 || rendered > total) {
        run.failed_check = "more tiles rendered than its image has";
        return;
    }
    const bool standard = renders_standard_image(config), whole = rendered == total;
    if (standard && whole && line.verified == true && line.sha256 != standard_image_digest()) {
        run.failed_check = "its image digest is not the standard image's";
        return;
    }
    if (run.emulated()) {
        run.not_ranked_because = emulated_reason;
    } else if (!standard) {
        run.not_ranked_because = custom_configuration_reason;
    } else if (!whole) {
        run.not_ranked_because = partial_run_reason;
    } else if (line.verified == false) {
        run.not_ranked_because = "its image differs from the reference";
    } else if (!line.verified) {
        run.not_ranked_because = "its image was not verified";
    } else if (!line.score) {
        run.not_ranked_because = "not scored";
    }
}

// A run as `run --json` prints it, or the reason it is not one.
std::string run_from_line(const json& object, FoundRun& run) {
    if (!object.is_object()) return std::string(not_a_run_line) + " (not a JSON object)";
    if (!object.contains("type") || !object.contains("time_seconds")) {
        if (object.contains("runs")) return "neither a history file nor the lines of 'pyrelite-cli run --json'";
        return std::string(not_a_run_line) + " (no \"type\" or \"time_seconds\")";
    }
    if (std::string problem = read_run_result(object, run.result); !problem.empty()) return problem;
    // The tiles that differed are for people reading the line: a reader of a million runs keeps none.
    run.result.mismatched_tiles = {};
    judge_line(run);
    return {};
}

// One element of a history's "runs", or the reason it is not one.
std::string run_from_history(const json& element, FoundRun& run) {
    HistoryEntry entry;
    if (!read_history_run(element, entry)) return "not a valid run";
    if (!entry.type) return "of the unknown type '" + text_member(element, "type") + "'";
    if (const auto version = element.find("version"); version != element.end() && !version->is_string()) {
        return "not a valid run ('version' is not a text)";
    }
    RunResult& r = run.result;
    r.type = *entry.type;
    r.score = entry.score;
    r.time_seconds = entry.time_seconds;
    r.threads = entry.threads;
    r.system.cpu_name = entry.cpu;
    r.date = entry.date;
    r.version = text_member(element, "version");
    if (entry.resolution_w != standard_benchmark.width || entry.resolution_h != standard_benchmark.height ||
        entry.samples != standard_benchmark.samples) {
        run.not_ranked_because = custom_configuration_reason;
    } else {
        // Both programs record a standard run only once its image has matched the reference. A history
        // keeps no digest, so that is believed; its figures are still checked.
        r.verified = true;
    }
    run.failed_check = figures_problem(r);
    return {};
}

// The JSON value of `text`, or the reason there is none. Every kind of failure the parser has is
// caught here: a number beyond the range of a double is as much a bad line as a missing brace.
std::optional<json> parsed(std::string_view text, std::string& problem) {
    try {
        return json::parse(text);
    } catch (const json::out_of_range&) {
        problem = "a number out of range";
    } catch (const json::exception&) {
        problem = "not JSON";
    }
    return std::nullopt;
}

}  // namespace

EnvironmentFlags& EnvironmentFlags::operator|=(const EnvironmentFlags& other) {
    virtual_machine = virtual_machine || other.virtual_machine;
    emulated = emulated || other.emulated;
    stolen_time = stolen_time || other.stolen_time;
    throttled = throttled || other.throttled;
    return *this;
}

EnvironmentFlags environment_flags(const FoundRun& run) {
    const RunEnvironment& e = run.result.environment;
    EnvironmentFlags flags;
    flags.virtual_machine = !e.virtual_machine.value_or(std::string()).empty();
    flags.emulated = run.emulated();
    // The runner's own threshold for its note after the run.
    flags.stolen_time = e.steal_share && *e.steal_share > steal_note_share;
    flags.throttled = e.throttle_events && *e.throttle_events > 0;
    return flags;
}

std::vector<EnvironmentFlagText> environment_flag_texts(const EnvironmentFlags& flags) {
    std::vector<EnvironmentFlagText> texts;
    if (flags.virtual_machine) texts.push_back({"VM", "ran in a virtual machine"});
    if (flags.emulated) texts.push_back({"EMULATED", "an emulator ran the program (never ranked)"});
    if (flags.stolen_time) {
        texts.push_back({"STEAL", "the hypervisor gave more than 2 % of the processor time to other guests"});
    }
    if (flags.throttled) texts.push_back({"THROTTLED", "the processor throttled during the run (thermal limit)"});
    return texts;
}

std::string environment_flags_text(const EnvironmentFlags& flags) {
    std::string text;
    for (const EnvironmentFlagText& flag : environment_flag_texts(flags)) {
        text += (text.empty() ? "" : " ") + std::string(flag.name);
    }
    return text;
}

std::string environment_flags_legend(const EnvironmentFlags& flags) {
    std::string legend;
    for (const EnvironmentFlagText& flag : environment_flag_texts(flags)) {
        legend += (legend.empty() ? "Flags: " : "; ") + std::string(flag.name) + " " + flag.meaning;
    }
    return legend;
}

// The reader is a small scanner over the text, line by line. It follows strings and nesting just far
// enough to cut the text into values, and hands each value that holds one run to the JSON parser:
//   - at the top level, each object is a run (a `--json` line, or one pretty-printed over many lines);
//   - an object whose member "runs" is an array is a history file: each element of that array is a run;
//   - an array at the top level holds runs: each element is one.
// So only one run's text is ever held, wherever the runs are.
struct ResultsReader::State {
    enum class Encoding { unknown, utf8, utf16le, utf16be };
    enum class Mode {
        between,   // at the top level, between values
        object,    // inside a top-level object, its text kept
        elements,  // inside an array of runs, between its elements
        element,   // inside one element of an array of runs, its text kept
        rest,      // inside a history file after its "runs": skipped up to its end
        broken,    // after a fault in the structure: nothing further can be told apart
    };

    // Where a line is in a report page: only the lines of its results are read.
    enum class Page { unknown, not_a_page, before_results, results, after_results };

    State(std::string name, ReadValueSink value_sink) : file_name(std::move(name)), sink(std::move(value_sink)) {}

    std::string file_name;
    ReadValueSink sink;
    bool records_found = false;  // objects of other kinds than runs (summaries, status lines)
    Page page = Page::unknown;
    ResultsReading reading;
    std::string refused;  // the limit that ended the reading; empty while it goes on
    std::string first_problem;
    int problem_count = 0;

    std::uint64_t bytes_taken = 0;
    Encoding encoding = Encoding::unknown;
    std::string head;  // the first bytes, until they show the encoding
    std::optional<Utf16Decoder> utf16;
    std::string line;
    int line_number = 0;
    bool saw_text = false;

    Mode mode = Mode::between;
    int depth = 0;
    bool in_string = false, escaped = false;
    std::string value;   // the text of the value being read (mode object or element)
    int value_line = 0;  // where it began
    int value_lines = 0;
    // In a top-level object: whether a member name comes next, the name being read, and whether the
    // value that comes next is that of "runs".
    bool name_expected = false, reading_name = false, runs_next = false;
    std::string name;
    // In an array of runs: its depth, whether it is a history's "runs", and the current element's kind.
    int elements_depth = 0;
    bool history = false, scalar_element = false;
    int element_count = 0;

    void problem(int at_line, const std::string& message) {
        if (problem_count++ == 0) first_problem = file_name + ":" + std::to_string(at_line) + ": " + message;
    }

    void refuse(const std::string& message) {
        if (refused.empty()) refused = message;
    }

    bool take(std::string_view bytes) {
        if (!refused.empty()) return false;
        bytes_taken += bytes.size();
        if (bytes_taken > max_file_bytes) {
            refuse(file_name + ": larger than 256 MiB, more than any collection of results; not read further");
            return false;
        }
        if (encoding == Encoding::unknown) {
            head.append(bytes);
            if (head.size() < 3) return true;
            choose_encoding();
            return refused.empty();
        }
        decode(bytes);
        return refused.empty();
    }

    // A byte-order mark decides; without one the text is UTF-8, as every program here writes it.
    void choose_encoding() {
        std::string_view text = head;
        if (text.starts_with("\xEF\xBB\xBF")) {
            encoding = Encoding::utf8;
            text.remove_prefix(3);
        } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
            encoding = text[0] == '\xFF' ? Encoding::utf16le : Encoding::utf16be;
            utf16.emplace(encoding == Encoding::utf16be);
            text.remove_prefix(2);
        } else if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
            // Text of ASCII characters in UTF-16 has every other byte zero; without a mark the order of
            // the bytes cannot be told for sure, and no program here writes such a file.
            refuse(file_name + ": UTF-16 without a byte-order mark: save the file as UTF-8");
            return;
        } else {
            encoding = Encoding::utf8;
        }
        const std::string rest(text);
        head.clear();
        decode(rest);
    }

    void decode(std::string_view bytes) {
        if (!utf16) {
            split_lines(bytes);
            return;
        }
        std::string utf8;
        utf16->decode(bytes, utf8);
        split_lines(utf8);
    }

    void split_lines(std::string_view text) {
        while (!text.empty() && refused.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view part = text.substr(0, end);
            if (line.size() + part.size() > max_line_bytes) {
                refuse(file_name + ":" + std::to_string(line_number + 1) +
                       ": a line longer than 1 MiB, far more than any result takes; "
                       "not a results file, not read further");
                return;
            }
            line.append(part);
            if (end == std::string_view::npos) return;
            text.remove_prefix(end + 1);
            end_line();
        }
    }

    void end_line() {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (page_line(line)) scan_line(line);
        line.clear();
    }

    // Whether a line is one to read as results: a line of a results file, or one of a report page's
    // results. A page begins with '<', which no results file does.
    bool page_line(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        const std::string_view trimmed =
            first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1);
        if (page == Page::unknown && !trimmed.empty())
            page = trimmed[0] == '<' ? Page::before_results : Page::not_a_page;
        switch (page) {
            case Page::unknown:
            case Page::not_a_page:
                return true;
            case Page::before_results:
                if (is_results_opening(trimmed)) page = Page::results;
                return false;
            case Page::results:
                if (trimmed != report_results_closing) return true;
                page = Page::after_results;
                return false;
            case Page::after_results:
                return false;
        }
        return false;
    }

    ResultsReading finish() {
        if (refused.empty()) {
            if (encoding == Encoding::unknown) choose_encoding();
            if (utf16) {
                std::string utf8;
                utf16->finish(utf8);
                split_lines(utf8);
            }
            if (!line.empty() && refused.empty()) end_line();
        }
        if (!refused.empty()) return {{}, refused};
        if (page == Page::before_results) return {{}, file_name + ": a web page without Pyrelite results in it"};
        if (page == Page::results) {
            problem(line_number, "the page's results are not closed (the page was cut short)");
            mode = Mode::between;
        }
        switch (mode) {
            case Mode::between:
            case Mode::broken:
                break;
            case Mode::object:
                problem(value_line, "not JSON (the file ends before it is closed)");
                break;
            case Mode::elements:
            case Mode::element:
            case Mode::rest:
                problem(mode == Mode::element ? value_line : line_number,
                        "not valid JSON (the file ends before its list of runs is closed)");
                break;
        }
        if (problem_count > 0) {
            reading.error = first_problem;
            if (problem_count > 1) {
                const int more = problem_count - 1;
                reading.error += " (and " + count_text(more, "more bad line") + ")";
            }
        } else if (reading.runs.empty() && !(sink && records_found)) {
            reading.error = file_name + (saw_text ? ": no runs in it" : ": empty, no runs in it");
        }
        return std::move(reading);
    }

    // A line that is a whole JSON object by itself, met while an object is open, is the next line of a
    // file of `--json` lines: the open one was cut short (a run killed mid-write, a copy cut off).
    bool cuts_open_object(std::string_view text) const {
        if (mode != Mode::object) return false;
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        return first == 0 && text[first] == '{' && text[last] == '}' && json::accept(text);
    }

    void scan_line(std::string_view text) {
        if (text.find_first_not_of(" \t") != std::string_view::npos) saw_text = true;
        if (mode == Mode::broken) return;
        if (cuts_open_object(text)) {
            problem(value_line, "not JSON (a line cut short)");
            reset_to_top();
        }
        for (std::size_t i = 0; i < text.size() && refused.empty(); ++i) {
            if (mode == Mode::between && !is_space(text[i]) && text[i] != '{' && text[i] != '[') {
                // Something that is no object: a number, a word, a stray bracket. The rest of the line goes.
                const std::string_view rest = text.substr(i);
                problem(line_number,
                        json::accept(rest) ? std::string(not_a_run_line) + " (not a JSON object)" : "not JSON");
                break;
            }
            scan(text[i]);
        }
        if (!refused.empty()) return;
        if (in_string) {
            // JSON strings never hold a raw line break.
            if (mode == Mode::object) {
                problem(value_line, "not JSON");
                reset_to_top();
            } else {
                problem(line_number, "not valid JSON (a text is not closed on its line)");
                refuse_rest();
            }
            return;
        }
        if (mode == Mode::object || mode == Mode::element) {
            value += '\n';
            ++value_lines;
        }
    }

    void reset_to_top() {
        mode = Mode::between;
        depth = 0;
        in_string = escaped = false;
        value.clear();
    }

    // The structure is broken: nothing after this point can be told apart. What was read stays read.
    void refuse_rest() {
        reset_to_top();
        mode = Mode::broken;
    }

    void keep(char c) {
        value += c;
        if (value.size() > max_value_bytes) {
            refuse(file_name + ":" + std::to_string(value_line) +
                   ": a value longer than 1 MiB, far more than any run takes; not a results file, not read further");
        }
    }

    void deeper() {
        if (++depth > max_nesting_depth) {
            refuse(file_name + ":" + std::to_string(line_number) +
                   ": values nested more than 64 deep, which no result is; not a results file, not read further");
        }
    }

    // Inside a string: its end, and its escapes, which may hide a quote.
    void scan_string(char c) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            in_string = false;
            reading_name = false;
            return;
        }
        if (reading_name && name.size() < 8) name += c;
    }

    void scan(char c) {
        switch (mode) {
            case Mode::between:
                if (c == '{') {
                    mode = Mode::object;
                    depth = 1;
                    value = "{";
                    value_line = line_number;
                    value_lines = 1;
                    name_expected = true;
                    runs_next = false;
                } else if (c == '[') {
                    mode = Mode::elements;
                    depth = 1;
                    elements_depth = 1;
                    history = false;
                    element_count = 0;
                }
                return;
            case Mode::object:
                scan_object(c);
                return;
            case Mode::elements:
                scan_elements(c);
                return;
            case Mode::element:
                scan_element(c);
                return;
            case Mode::rest:
                if (in_string) {
                    scan_string(c);
                } else if (c == '"') {
                    in_string = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0) mode = Mode::between;
                }
                return;
            case Mode::broken:
                return;
        }
    }

    void scan_object(char c) {
        if (in_string) {
            keep(c);
            scan_string(c);
            return;
        }
        if (depth == 1 && runs_next && c == '[') {
            // A history file: what came before its runs is no run, and each element is read on its own.
            value.clear();
            mode = Mode::elements;
            elements_depth = depth = 2;
            history = true;
            element_count = 0;
            return;
        }
        keep(c);
        if (is_space(c)) return;
        if (depth == 1) {
            if (c == ':') {
                name_expected = false;
                runs_next = name == "runs";
                return;
            }
            runs_next = false;
            if (c == ',') name_expected = true;
        }
        if (c == '"') {
            in_string = true;
            if (depth == 1 && name_expected) {
                reading_name = true;
                name.clear();
            }
        } else if (c == '{' || c == '[') {
            deeper();
        } else if ((c == '}' || c == ']') && --depth == 0) {
            const std::string text = std::move(value);
            reset_to_top();
            add_object(text, value_line);
        }
    }

    void scan_elements(char c) {
        if (is_space(c) || c == ',') return;
        if (c == ']') {
            end_of_elements();
            return;
        }
        if (c == '}') {
            problem(line_number, "not valid JSON");
            refuse_rest();
            return;
        }
        mode = Mode::element;
        value.clear();
        value_line = line_number;
        value_lines = 1;
        scalar_element = c != '{' && c != '[';
        scan_element(c);
    }

    void end_of_elements() {
        --depth;
        if (history) {
            mode = Mode::rest;  // the history's other members, up to its closing brace
        } else {
            reset_to_top();
        }
    }

    void scan_element(char c) {
        if (in_string) {
            keep(c);
            scan_string(c);
            return;
        }
        if (scalar_element && depth == elements_depth && (c == ',' || c == ']')) {
            add_element();
            if (c == ']') {
                end_of_elements();
            } else {
                mode = Mode::elements;
            }
            return;
        }
        keep(c);
        if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deeper();
        } else if (c == '}' || c == ']') {
            if (depth == elements_depth) {
                problem(line_number, "not valid JSON");
                refuse_rest();
                return;
            }
            if (--depth == elements_depth) {
                add_element();
                mode = Mode::elements;
            }
        }
    }

    void add_found(FoundRun run, int at_line) {
        if (reading.runs.size() == max_runs) {
            refuse(file_name + ": more than 1,000,000 runs, more than any collection of results; not read further");
            return;
        }
        if (run.source.empty()) run.source = file_name + ":" + std::to_string(at_line);
        reading.runs.push_back(std::move(run));
    }

    void add_record(const json& record, int at_line) {
        records_found = true;
        if (sink) sink(ReadValue{record, nullptr, false, at_line});
    }

    // The members a report page's runs share; null outside a page or before the page gives them.
    json run_defaults;

    // A page's shared run members: read, and not passed on as a record.
    bool took_run_defaults(const json& value) {
        if (page != Page::results || !value.is_object()) return false;
        const auto event = value.find("event");
        if (event == value.end() || *event != "run_defaults") return false;
        const auto members = value.find("members");
        if (members != value.end() && members->is_object()) run_defaults = *members;
        return true;
    }

    void add_object(const std::string& text, int at_line) {
        std::string why;
        const std::optional<json> object = parsed(text, why);
        if (!object) {
            problem(at_line, why);
            return;
        }
        if (object->contains("event")) {  // a summary or a status line
            if (!took_run_defaults(*object)) add_record(*object, at_line);
            return;
        }
        add_run(*object, at_line, false);
    }

    void add_element() {
        ++element_count;
        const std::string text = std::move(value);
        value.clear();
        std::string why;
        const std::optional<json> element = parsed(text, why);
        if (element && element->is_object() && element->contains("event")) {
            if (!took_run_defaults(*element)) add_record(*element, value_line);
            return;
        }
        if (!element) {
            problem(value_line, (history ? "run " + std::to_string(element_count) + " of the history: " : "") + why);
            return;
        }
        // An array may hold a history's runs (`jq .runs history.json`) as well as `--json` lines.
        add_run(*element, value_line, history || (element->is_object() && element->contains("resolution_w")));
    }

    void add_run(const json& value_as_written, int at_line, bool history_run) {
        const json value_read = run_defaults.is_object() && !history_run && value_as_written.is_object()
                                    ? with_run_defaults(run_defaults, value_as_written)
                                    : value_as_written;
        FoundRun run;
        std::string problem_found;
        try {
            problem_found = history_run ? run_from_history(value_read, run) : run_from_line(value_read, run);
        } catch (const json::exception&) {
            problem_found = "a value of the wrong kind";
        }
        if (!problem_found.empty()) {
            const bool in_history = history && mode != Mode::between;
            problem(at_line,
                    (in_history ? "run " + std::to_string(element_count) + " of the history is " : "") + problem_found);
            return;
        }
        // A page keeps where each history's run was found, as the history's file is its machine.
        if (history_run && page == Page::results) {
            if (const auto source = value_read.find("source"); source != value_read.end() && source->is_string()) {
                run.source = source->get<std::string>();
            }
        }
        const std::size_t count = reading.runs.size();
        add_found(std::move(run), at_line);
        if (sink && reading.runs.size() > count)
            sink(ReadValue{value_read, &reading.runs.back(), history_run, at_line});
    }
};

json with_run_defaults(const json& defaults, const json& run) {
    json merged = defaults;
    for (const auto& [key, value] : run.items()) {
        const auto shared = merged.find(key);
        if (shared != merged.end() && value.is_null()) {
            merged.erase(shared);  // a member the run did not have
        } else if (shared != merged.end() && shared->is_object() && value.is_object()) {
            *shared = with_run_defaults(*shared, value);
        } else {
            merged[key] = value;
        }
    }
    return merged;
}

json without_run_defaults(const json& defaults, const json& run) {
    json written = run;
    for (const auto& [key, shared] : defaults.items()) {
        const auto member = written.find(key);
        if (member == written.end()) {
            written[key] = nullptr;
        } else if (*member == shared) {
            written.erase(member);
        } else if (member->is_object() && shared.is_object()) {
            *member = without_run_defaults(shared, *member);
        }
    }
    return written;
}

ResultsReader::ResultsReader(std::string file_name, ReadValueSink sink)
    : state_(std::make_unique<State>(std::move(file_name), std::move(sink))) {}

ResultsReader::~ResultsReader() = default;

bool ResultsReader::take(std::string_view bytes) {
    return state_->take(bytes);
}

ResultsReading ResultsReader::finish() {
    return state_->finish();
}

ResultsReading read_results_text(std::string_view text, const std::string& file_name) {
    ResultsReader reader(file_name);
    reader.take(text);
    return reader.finish();
}

ResultsReading read_results_file(const std::string& path, std::istream& standard_input, ReadValueSink sink) {
    const std::string name = path == "-" ? "(standard input)" : path;
    ResultsReader reader(name, std::move(sink));
    if (path == "-") {
        if (&standard_input == &std::cin && standard_input_is_folder()) {
            return {{}, name + ": is a folder, not a results file"};
        }
        char buffer[1 << 16];
        while (standard_input.read(buffer, sizeof buffer) || standard_input.gcount() > 0) {
            if (!reader.take(std::string_view(buffer, static_cast<std::size_t>(standard_input.gcount())))) break;
        }
        if (standard_input.bad()) return {{}, name + ": cannot be read (a read error)"};
        return reader.finish();
    }
    std::string why_not;
    switch (read_file_in_pieces(
        path, [&](std::string_view piece) { return reader.take(piece); }, &why_not)) {
        case FileReadStatus::read:
            return reader.finish();
        case FileReadStatus::folder:
            return {{}, name + ": is a folder, not a results file"};
        case FileReadStatus::absent:
        case FileReadStatus::unreadable:
            break;
    }
    return {{}, name + ": cannot be read (" + why_not + ")"};
}

}  // namespace pyrelite
