#include "report/report_input.h"

#include "analysis/ab_comparison.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "analysis/machine_groups.h"
#include "history/history_entry.h"
#include "report/html_writer.h"
#include "results/json_members.h"
#include "text/count_text.h"

namespace pyrelite {

namespace {

using nlohmann::json;

// The members of each kind of value that the page keeps. A `run --json` line carries the whole machine
// (caches, adapter, memory) at about 1 KB; the page keeps what `compare` reads and checks, the machine's
// name and what disturbed the run, so that a thousand runs stay a page of a few hundred kilobytes.
const std::initializer_list<const char*> run_line_members = {
    "version",         "type",     "threads",     "time_seconds",    "score",          "date",
    "sha256",          "verified", "custom",      "partial",         "tiles_rendered", "config",
    "virtual_machine", "emulated", "steal_share", "throttle_events", "energy_joules",  "average_watts"};
const std::initializer_list<const char*> system_members = {"cpu_name", "os_name", "computer_name"};
const std::initializer_list<const char*> history_run_members = {
    "cpu", "date", "type", "score", "time_seconds", "threads", "resolution_w", "resolution_h", "samples", "version"};
json kept_members(const json& object, std::initializer_list<const char*> keys) {
    json kept = json::object();
    for (const char* key : keys) {
        if (const auto member = object.find(key); member != object.end()) kept[key] = *member;
    }
    return kept;
}

json slim_run_line(const json& line) {
    json slim = kept_members(line, run_line_members);
    // Members that say what their absence says to every reader.
    for (const char* flag : {"custom", "partial", "emulated"}) {
        if (const auto member = slim.find(flag); member != slim.end() && *member == false) slim.erase(member);
    }
    if (const auto member = slim.find("virtual_machine"); member != slim.end() && member->is_null()) slim.erase(member);
    if (const auto system = line.find("system"); system != line.end() && system->is_object()) {
        slim["system"] = kept_members(*system, system_members);
    }
    return slim;
}

// The members that most of `runs` share, each with the value they share (see with_run_defaults): the
// standard configuration and digest, the version, the commoner run type, and in a fleet the processor
// and the system. A value is shared where at least half the runs have it, and more runs have it than
// lack the member, as each run that lacks it says so with a null; an object (the configuration, the
// machine) is shared member by member.
json shared_members(const std::vector<const json*>& runs) {
    std::map<std::string, std::vector<const json*>> members;  // by name: the value of each run that has one
    for (const json* run : runs) {
        for (const auto& [key, value] : run->items()) {
            if (!value.is_null()) members[key].push_back(&value);
        }
    }
    json shared = json::object();
    for (const auto& [key, values] : members) {
        const std::size_t lacking = runs.size() - values.size();
        std::vector<const json*> objects;
        for (const json* value : values) {
            if (value->is_object()) objects.push_back(value);
        }
        if (objects.size() > lacking) {
            if (json inner = shared_members(objects); !inner.empty()) shared[key] = std::move(inner);
            continue;
        }
        std::map<std::string, std::pair<std::size_t, const json*>> counts;  // by the value's text
        for (const json* value : values) {
            ++counts.try_emplace(value->dump(), 0, value).first->second.first;
        }
        const auto commonest = std::max_element(
            counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        const std::size_t count = commonest == counts.end() ? 0 : commonest->second.first;
        if (count >= 2 && 2 * count >= runs.size() && count > lacking) {
            shared[key] = *commonest->second.second;
        }
    }
    return shared;
}

// The page's values in the order read, each as the page embeds it. Run lines leave out the members
// that most runs share, which the page writes once before them. What they share is judged on the
// first thousand runs, which show what a collection has in common, so that a large one is not held as
// JSON values before the first is written.
class EmbeddedValues {
public:
    explicit EmbeddedValues(ReportInput& input) : input_(input) {}

    void add_run_line(json line) {
        if (shared_) {
            input_.embedded.push_back(script_json(without_run_defaults(*shared_, line)));
            return;
        }
        waiting_.push_back({std::move(line), true});
        if (++waiting_runs_ == runs_judged) decide();
    }

    // A record or a history's run: written whole.
    void add(json value) {
        if (shared_) {
            input_.embedded.push_back(script_json(value));
        } else {
            waiting_.push_back({std::move(value), false});
        }
    }

    void finish() {
        if (!shared_) decide();
    }

private:
    static constexpr std::size_t runs_judged = 1000;

    void decide() {
        std::vector<const json*> runs;
        for (const auto& [value, run_line] : waiting_) {
            if (run_line) runs.push_back(&value);
        }
        shared_ = shared_members(runs);
        input_.embedded_run_defaults = script_json({{"event", "run_defaults"}, {"members", *shared_}});
        for (const auto& [value, run_line] : waiting_) {
            input_.embedded.push_back(script_json(run_line ? without_run_defaults(*shared_, value) : value));
        }
        waiting_.clear();
    }

    ReportInput& input_;
    std::optional<json> shared_;
    std::vector<std::pair<json, bool>> waiting_;  // value, whether a run line
    std::size_t waiting_runs_ = 0;
};

// A history's run as the page keeps it. Its image size is always written: in the page's list, which
// mixes both kinds, it is what tells a history's run from a `run --json` line.
json slim_history_run(const json& run) {
    json slim = kept_members(run, history_run_members);
    if (!slim.contains("resolution_w")) slim["resolution_w"] = HistoryEntry{}.resolution_w;
    return slim;
}

// Gathers what one file after another holds, in the order read: runs with their machine, and the
// records of stress tests, sweeps and series, each checked before it is believed.
class InputCollector {
public:
    explicit InputCollector(ReportInput& input) : input_(input) {}

    // Once every file is read.
    void finish() { embedded_.finish(); }

    void begin_file(const std::string& name) {
        file_ = name;
        last_machine_.clear();
        last_work_.clear();
        first_problem_.clear();
        problem_count_ = 0;
        shown_ = 0;
    }

    // One line naming the file's first bad record and how many more there were, or empty.
    std::string end_file() {
        close_stress_test();
        close_sweep();
        if (problem_count_ == 0) return {};
        std::string line = first_problem_;
        if (problem_count_ > 1) {
            const int more = problem_count_ - 1;
            line += " (and " + count_text(more, "more bad line") + ")";
        }
        return line;
    }

    std::size_t shown() const { return shown_; }

    void take(const ReadValue& v) {
        if (v.run) {
            take_run(v);
        } else {
            take_record(v.value, v.line);
        }
    }

private:
    void take_run(const ReadValue& v) {
        last_machine_ = machine_of(*v.run);
        last_work_ = work_of(*v.run);
        input_.runs.push_back(*v.run);
        input_.run_files.push_back(input_.files.size() - 1);
        if (v.history_run) {
            // A history names no machine: its file stands for it. The page keeps which file that was, or
            // every history's runs would read back as one machine, the page.
            json slim = slim_history_run(v.value);
            slim["source"] = v.run->source;
            embedded_.add(std::move(slim));
        } else {
            embedded_.add_run_line(slim_run_line(v.value));
        }
        ++shown_;
    }

    void take_record(const json& record, int line) {
        const std::string event = text_member(record, "event");
        if (event == "status") {
            take_status(record, line);
        } else if (event == "mismatch") {
            take_mismatch(record, line);
        } else if (event == "point") {
            take_point(record, line);
        } else if (event == "summary") {
            take_summary(record, line);
        }
        // Records of other kinds (a newer version's) are not shown, as `compare` does not show them.
    }

    void take_status(const json& record, int line) {
        const std::optional<StressStatus> status = read_stress_status(record);
        if (!status) return bad(line, "a status line of 'stress --json' whose figures are missing or impossible");
        // A test's time only grows: an earlier time begins another test (files joined, a summary lost).
        if (stress_ && !stress_->statuses.empty() &&
            status->elapsed_seconds < stress_->statuses.back().elapsed_seconds) {
            close_stress_test();
        }
        open_stress_test(line).statuses.push_back(*status);
        keep(stress_status_json(*status));
    }

    void take_mismatch(const json& record, int line) {
        const std::optional<TileMismatch> wrong = read_tile_mismatch(record);
        if (!wrong) return bad(line, "a wrong tile of 'stress --json' whose figures are missing or impossible");
        open_stress_test(line).wrong_tiles.push_back(*wrong);
        keep(tile_mismatch_json(*wrong));
    }

    void take_point(const json& record, int line) {
        const std::optional<ScalingPointRecord> point = read_scaling_point(record);
        if (!point) return bad(line, "a point of 'scaling --json' whose figures are missing or impossible");
        open_sweep(line).points.push_back(*point);
        keep(scaling_point_json(*point));
    }

    void take_summary(const json& record, int line) {
        if (record.contains("types")) return take_repeat_summary(record, line);
        if (record.contains("usable_processors")) return take_scaling_summary(record, line);
        if (record.contains("workers")) return take_stress_summary(record, line);
    }

    void take_repeat_summary(const json& record, int line) {
        const json& types = record["types"];
        if (!types.is_array() || types.empty()) return bad(line, "a summary of 'run --repeat' without a run type");
        const std::optional<RepeatSummary> summary = read_repeat_summary(record);
        if (!summary) return bad(line, "a summary of 'run --repeat' whose figures are missing or impossible");
        for (const RepeatedRuns& runs : summary->types) {
            input_.series.push_back(
                {last_machine_, last_work_, source(line), summary->version, summary->cancelled, runs});
        }
        keep(repeat_summary_json(*summary));
    }

    void take_stress_summary(const json& record, int line) {
        const std::optional<StressSummary> summary = read_stress_summary(record);
        if (!summary) return bad(line, "a summary of 'stress --json' whose figures are missing or impossible");
        open_stress_test(line).summary = *summary;
        keep(stress_summary_json(*summary));
        close_stress_test();
    }

    void take_scaling_summary(const json& record, int line) {
        const std::optional<ScalingSummary> summary = read_scaling_summary(record);
        if (!summary) return bad(line, "a summary of 'scaling --json' whose figures are missing or impossible");
        open_sweep(line).summary = *summary;
        keep(scaling_summary_json(*summary));
        close_sweep();
    }

    StressTest& open_stress_test(int line) {
        if (!stress_) {
            stress_.emplace();
            stress_->source = source(line);
        }
        return *stress_;
    }

    ScalingSweep& open_sweep(int line) {
        if (!sweep_) {
            sweep_.emplace();
            sweep_->source = source(line);
        }
        return *sweep_;
    }

    void close_stress_test() {
        if (stress_) input_.stress_tests.push_back(std::move(*stress_));
        stress_.reset();
    }

    void close_sweep() {
        if (sweep_) input_.sweeps.push_back(std::move(*sweep_));
        sweep_.reset();
    }

    void keep(json record) {
        embedded_.add(std::move(record));
        ++shown_;
    }

    void bad(int line, const std::string& what) {
        if (problem_count_++ == 0) first_problem_ = source(line) + ": " + what;
    }

    std::string source(int line) const { return file_ + ":" + std::to_string(line); }

    ReportInput& input_;
    EmbeddedValues embedded_{input_};
    std::string file_;
    std::string last_machine_;  // of the last run read in this file
    std::string last_work_;     // what it rendered
    std::optional<StressTest> stress_;
    std::optional<ScalingSweep> sweep_;
    std::string first_problem_;
    int problem_count_ = 0;
    std::size_t shown_ = 0;  // values of this file that the page shows
};

}  // namespace

ReportInput read_report_input(const std::vector<std::string>& files, std::istream& standard_input) {
    ReportInput input;
    InputCollector collector(input);
    for (const std::string& path : files) {
        input.files.push_back(path == "-" ? "(standard input)" : path);
        collector.begin_file(input.files.back());
        const ResultsReading reading =
            read_results_file(path, standard_input, [&](const ReadValue& v) { collector.take(v); });
        const std::string records_problem = collector.end_file();
        if (!reading.error.empty()) input.problems.push_back(reading.error);
        if (!records_problem.empty()) input.problems.push_back(records_problem);
        if (reading.error.empty() && records_problem.empty() && collector.shown() == 0) {
            input.problems.push_back(input.files.back() + ": nothing in it that the report shows");
        }
    }
    collector.finish();
    return input;
}

}  // namespace pyrelite
