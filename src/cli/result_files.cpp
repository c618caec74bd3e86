/*
 * Reads benchmark runs out of text that may be a history document, a single JSON object or JSON
 * lines, and turns them into FoundRun records. read_results_file gathers the bytes and
 * read_results_text picks the format by first parsing the whole text as one document. History runs
 * and JSON lines then take separate paths, but both keep the good runs, name the source line of
 * each and fold the bad ones into one error through ProblemLog. A run that cannot be ranked is
 * kept along with its reason.
 */
#include "cli/result_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "history/history_json.h"

namespace pyrelite {

namespace {

using nlohmann::json;

// Far beyond any real collection: a history of 100,000 runs is about 20 MB.
constexpr std::size_t kMaxResultsBytes = std::size_t{256} << 20;

// The standard benchmark as a history entry records it.
constexpr std::int32_t kStandardWidth = 1920, kStandardHeight = 1080, kStandardSamples = 128;

int line_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Gathers a file's bad lines into the one error line it gets.
class ProblemLog {
public:
    // Only a reference to the name is kept, so the string must outlive the log.
    explicit ProblemLog(const std::string& file_name) : file_name_(file_name) {}

    void add(int line, const std::string& message) {
        if (count_++ == 0) first_ = file_name_ + ":" + std::to_string(line) + ": " + message;
    }

    std::string error() const {
        if (count_ == 0) return {};
        if (count_ == 1) return first_;
        const int more = count_ - 1;
        return first_ + " (and " + std::to_string(more) + " more bad line" + (more == 1 ? "" : "s") + ")";
    }

private:
    const std::string& file_name_;
    std::string first_;
    int count_ = 0;
};

// The line on which each element of the top-level "runs" array begins, so that a bad run of a history
// file can be named by its line. `text` has already been parsed, so it is valid JSON: strings hold no
// raw line breaks and brackets balance.
std::vector<int> history_run_lines(std::string_view text) {
    std::vector<int> lines;
    // `runs_depth` is the bracket depth inside the "runs" array, or -1 outside it. For {"runs": [
    // the brace makes the depth 1 and the bracket 2, so elements start at depth 2.
    int line = 1, depth = 0, runs_depth = -1;
    bool element_expected = false;
    std::string_view last_key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // This must come before the brackets are handled, because an element's own opening brace
        // raises the depth. The test for ']' keeps an empty array from yielding a line.
        if (depth == runs_depth && element_expected && c != ']') {
            lines.push_back(line);
            element_expected = false;
        }
        if (c == '"') {
            const std::size_t begin = i + 1;
            // Skips the whole string, so brackets and commas inside it are not counted. A
            // backslash takes the next character with it, so \" does not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            // Values at this depth land here as well, but the next key replaces them before its
            // own value is reached.
            if (depth == 1) last_key = text.substr(begin, i - begin);
        } else if (c == '{' || c == '[') {
            ++depth;
            // The depth test leaves out arrays named "runs" that are nested deeper.
            if (c == '[' && depth == 2 && last_key == "runs") {
                // A repeated member replaces the earlier one, as it does for the parser.
                lines.clear();
                runs_depth = depth;
                element_expected = true;
            }
        } else if (c == '}' || c == ']') {
            // Compared before the depth drops, while it still is that of the bracket being closed.
            if (depth == runs_depth) runs_depth = -1;
            --depth;
        } else if (c == ',' && depth == runs_depth) {
            // Commas inside an element are at a greater depth and do not announce a new one.
            element_expected = true;
        }
    }
    return lines;
}

FoundRun run_from_history(const HistoryEntry& entry) {
    FoundRun run;
    run.type = entry.type;
    run.score = entry.score;
    run.time_seconds = entry.time_seconds;
    run.threads = entry.threads;
    run.cpu = entry.cpu;
    run.date = entry.date;
    // One differing value is enough to make the run custom; `verified` then stays unset.
    if (entry.resolution_w != kStandardWidth || entry.resolution_h != kStandardHeight ||
        entry.samples != kStandardSamples) {
        run.not_ranked_because = "a custom configuration";
    } else {
        // Both programs record a standard run only once its image has matched the reference.
        run.verified = true;
    }
    return run;
}

bool is_run_type(const std::string& type) { return type == "single" || type == "multi"; }

void read_history(const json& runs, std::string_view text, const std::string& file_name, ResultsReading& reading) {
    const std::vector<int> lines = history_run_lines(text);
    ProblemLog problems(file_name);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int line = i < lines.size() ? lines[i] : 1;
        HistoryEntry entry;
        if (!read_history_run(runs[i], entry)) {
            // Runs are numbered from 1 in messages, and a bad one does not stop those after it.
            problems.add(line, "run " + std::to_string(i + 1) + " of the history is not a valid run");
            continue;
        }
        if (!is_run_type(entry.type)) {
            problems.add(line, "run " + std::to_string(i + 1) + " has the unknown type '" + entry.type + "'");
            continue;
        }
        FoundRun run = run_from_history(entry);
        run.source = file_name + ":" + std::to_string(line);
        reading.runs.push_back(std::move(run));
    }
    reading.error = problems.error();
}

// A member that must have the given kind when present; returns the reason when it has not.
std::string kind_problem(const json& object, const char* key, bool (json::*is_kind)() const noexcept,
                         const char* kind, bool required, bool null_allowed = false) {
    // `is_kind` is one of the json type tests. With `null_allowed`, a null passes here and the
    // caller treats it like a missing member.
    const auto member = object.find(key);
    if (member == object.end()) return required ? std::string("'") + key + "' is missing" : std::string();
    if (((*member).*is_kind)() || (null_allowed && member->is_null())) return {};
    return std::string("'") + key + "' is not " + kind;
}

// A missing member and one of another kind both give an empty text, so the members of "system"
// need no checks of their own.
std::string text_member(const json& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

bool flag_member(const json& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}

std::int32_t int32_of(const json& number) {
    // Converting a double outside the range of int32 is undefined, so the value is limited first:
    // 3e9 becomes 2147483647. A fraction is dropped, 7.9 becoming 7.
    const double value = number.get<double>();
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// A run as `run --json` prints it, or the reason it is not one.
std::string run_from_line(const json& object, FoundRun& run) {
    if (!object.is_object()) return "not a run of 'pyrelite-cli run --json' (not a JSON object)";
    if (!object.contains("type") || !object.contains("time_seconds")) {
        return "not a run of 'pyrelite-cli run --json' (no \"type\" or \"time_seconds\")";
    }
    // The kinds are checked before any value is taken: get would throw on a wrong kind, and
    // reading a missing key of a const object is undefined. The order of the list decides which
    // problem is reported.
    const std::string problems[] = {
        kind_problem(object, "type", &json::is_string, "a text", true),
        kind_problem(object, "time_seconds", &json::is_number, "a number", true),
        kind_problem(object, "threads", &json::is_number, "a number", true),
        kind_problem(object, "score", &json::is_number, "a number", false, true),
        kind_problem(object, "date", &json::is_string, "a text", false),
        kind_problem(object, "verified", &json::is_boolean, "true or false", false, true),
        kind_problem(object, "custom", &json::is_boolean, "true or false", false),
        kind_problem(object, "partial", &json::is_boolean, "true or false", false),
        kind_problem(object, "system", &json::is_object, "an object", false),
    };
    for (const std::string& problem : problems) {
        if (!problem.empty()) return problem;
    }
    run.type = object["type"].get<std::string>();
    if (!is_run_type(run.type)) return "the unknown run type '" + run.type + "'";
    run.time_seconds = object["time_seconds"].get<double>();
    run.threads = int32_of(object["threads"]);
    if (object.contains("score") && object["score"].is_number()) run.score = int32_of(object["score"]);
    run.date = text_member(object, "date");
    if (object.contains("verified") && object["verified"].is_boolean()) run.verified = object["verified"].get<bool>();
    if (object.contains("system")) {
        run.cpu = text_member(object["system"], "cpu_name");
        run.os = text_member(object["system"], "os_name");
    }
    // The first reason that applies wins, so a custom run whose image was not verified is called
    // custom.
    if (flag_member(object, "custom")) {
        run.not_ranked_because = "a custom configuration";
    } else if (flag_member(object, "partial")) {
        run.not_ranked_because = "a partial run";
    } else if (run.verified == false) {
        // Equal to false only when a value is present; an unset one goes on to the next branch.
        run.not_ranked_because = "its image differs from the reference";
    } else if (!run.verified) {
        run.not_ranked_because = "its image was not verified";
    } else if (!run.score) {
        run.not_ranked_because = "not scored";
    }
    return {};
}

void read_json_lines(std::string_view text, const std::string& file_name, ResultsReading& reading) {
    ProblemLog problems(file_name);
    int line_number = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // The last line may lack a line break. `begin` then moves past the end of the text and the
        // loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        ++line_number;
        // Blank lines are skipped after they are counted, so later line numbers stay right.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;

        // Without exceptions a bad line gives a discarded value, and reading goes on with the next
        // line.
        const json object = json::parse(line, nullptr, false);
        if (object.is_discarded()) {
            problems.add(line_number, "not JSON");
            continue;
        }
        // Must precede run_from_line, which would report such a record as a bad line.
        if (object.is_object() && object.contains("event")) continue;  // a summary or a status line
        FoundRun run;
        if (std::string problem = run_from_line(object, run); !problem.empty()) {
            problems.add(line_number, problem);
            continue;
        }
        run.source = file_name + ":" + std::to_string(line_number);
        reading.runs.push_back(std::move(run));
    }
    reading.error = problems.error();
}

}  // namespace

ResultsReading read_results_text(std::string_view text, const std::string& file_name) {
    ResultsReading reading;
    try {
        // Throws when anything follows the first JSON value, so two or more JSON lines arrive in
        // the handler below and are then read line by line.
        const json document = json::parse(text);
        if (document.is_object() && document.contains("runs") && document["runs"].is_array()) {
            read_history(document["runs"], text, file_name, reading);
            return reading;
        }
        // One object alone: a single run (perhaps pretty-printed by another tool), or something else.
        if (document.is_object() && !document.contains("event")) {
            FoundRun run;
            if (!document.contains("type")) {
                reading.error = file_name + ":1: neither a history file nor the lines of 'pyrelite-cli run --json'";
            } else if (std::string problem = run_from_line(document, run); !problem.empty()) {
                reading.error = file_name + ":1: " + problem;
            } else {
                run.source = file_name + ":1";
                reading.runs.push_back(std::move(run));
            }
            return reading;
        }
    } catch (const json::parse_error& error) {
        // A document that spans lines and breaks after its first line is a damaged history file, not
        // JSON lines: name the line where it breaks.
        const std::size_t first_line_end = text.find('\n');
        // When there is no line break, the length is npos and the whole text is the first line.
        const std::string_view first_line = text.substr(0, first_line_end);
        const bool first_line_alone_is_json = json::accept(first_line);
        // error.byte counts from 1, so the first line break is byte first_line_end + 1 and
        // anything greater lies on a later line. A faulty first line, such as "oops" above good
        // runs, fails within itself and goes to the line reader, which reports it and keeps the
        // rest.
        if (!first_line_alone_is_json && first_line_end != std::string_view::npos && error.byte > first_line_end + 1) {
            reading.error = file_name + ":" + std::to_string(line_at(text, error.byte - 1)) + ": not valid JSON";
            return reading;
        }
    }
    // Also reached by a lone object with an "event" member, and by empty text, which gives neither
    // runs nor an error.
    read_json_lines(text, file_name, reading);
    return reading;
}

ResultsReading read_results_file(const std::string& path, std::istream& standard_input) {
    const std::string name = path == "-" ? "(standard input)" : path;
    std::ifstream file;
    std::istream* in = &standard_input;
    if (path != "-") {
        std::error_code ignored;
        // Tested first because opening a folder can succeed on some systems and fail only on
        // reading. If the test itself fails it returns false, and opening the file reports the
        // trouble.
        if (std::filesystem::is_directory(path, ignored)) {
            ResultsReading failed;
            failed.error = name + ": is a folder, not a results file";
            return failed;
        }
        file.open(path, std::ios::binary);
        if (!file) {
            ResultsReading failed;
            failed.error = name + ": cannot be read (" + std::strerror(errno) + ")";
            return failed;
        }
        in = &file;
    }
    std::string text;
    char buffer[1 << 16];
    // The last read usually falls short and counts as failed, yet its bytes are in the buffer,
    // hence the test of gcount. A file of 70000 bytes comes as 65536 and then 4464.
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in->gcount()));
        // Tested after each block, so an endless input is refused at most one buffer past the
        // limit.
        if (text.size() > kMaxResultsBytes) {
            ResultsReading refused;
            refused.error = name + ": larger than 256 MiB, more than any collection of results; not read";
            return refused;
        }
    }
    // Reaching the end sets only the eof and fail bits; the bad bit marks a real read error, and
    // the text so far is then dropped.
    if (in->bad()) {
        ResultsReading failed;
        failed.error = name + ": cannot be read (a read error)";
        return failed;
    }
    return read_results_text(text, name);
}

}  // namespace pyrelite
