// Reading benchmark results from the files people collect them in: a `history.json` copied from a
// machine, or the lines that `pyrelite-cli run --json` printed (gathered by ssh, Ansible, a job array
// or a CI matrix), also pretty-printed (`jq .`), as a JSON array of runs, with a byte-order mark or in
// UTF-16 (what Windows PowerShell's `>` writes). `compare` ranks what these readers find.
//
// These files come from machines nobody here controls. The reader keeps the runs it finds, never the
// file: memory grows with the runs, and a file that is no results file at all (`/dev/zero`, one
// endless line) is refused as soon as a limit shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "bench/run_type.h"
#include "results/run_result.h"

namespace pyrelite {

// One benchmark run found in a results file: the record as its line gave it, where it was found, and
// what the reader judged of it. A history's run gives what a history keeps (type, score, time, threads,
// processor, date and version; no machine name, no configuration, no conditions), the rest its
// record's defaults.
struct FoundRun {
    RunResult result;
    std::string source;  // "FILE:LINE", where the run was found
    // Why the run cannot be ranked against others ("a custom configuration", "a partial run", ...);
    // empty for a scored, verified run of the standard benchmark.
    std::string not_ranked_because;
    // Why its figures cannot be believed ("score does not match its time", ...); empty when every
    // figure that can be checked was.
    std::string failed_check;

    bool emulated() const { return result.environment.emulated.value_or(false); }
};

// What set a run apart from a quiet machine's, as the flags column of a comparison shows it.
struct EnvironmentFlags {
    bool virtual_machine = false;  // a guest of a hypervisor
    bool emulated = false;         // never ranked
    bool stolen_time = false;      // the hypervisor gave more than 2 % of the processor time to other guests
    bool throttled = false;        // the processor throttled (thermal limit) during the run

    bool any() const { return virtual_machine || emulated || stolen_time || throttled; }
    EnvironmentFlags& operator|=(const EnvironmentFlags& other);
};

// The flags of a run from what its line records; none for a line that records nothing of the kind.
EnvironmentFlags environment_flags(const FoundRun& run);

// One flag as tables show it ("STEAL") and what it means, for the legend under them.
struct EnvironmentFlagText {
    const char* name;
    const char* meaning;
};

// The texts of the flags set in `flags`, in a fixed order: VM, EMULATED, STEAL, THROTTLED.
std::vector<EnvironmentFlagText> environment_flag_texts(const EnvironmentFlags& flags);

// "VM STEAL": the names of the flags set, or an empty text.
std::string environment_flags_text(const EnvironmentFlags& flags);

// The legend of the flags set in `flags` (those a table showed): "Flags: VM ran in a virtual
// machine; STEAL ...". Empty when none is set.
std::string environment_flags_legend(const EnvironmentFlags& flags);

// Why an emulated run is never ranked.
inline constexpr const char* emulated_reason = "emulated: the time measures the emulator, not this machine";
// Why a run of another image, or of part of the standard one, is not ranked: it did other work.
inline constexpr const char* custom_configuration_reason = "a custom configuration";
inline constexpr const char* partial_run_reason = "a partial run";

struct ResultsReading {
    std::vector<FoundRun> runs;  // every run that could be read, bad lines left out
    // One line naming the file, the first bad line and how many more there were; empty when every
    // line was read.
    std::string error;
};

// A value the reader took from a file, for readers that keep more than the runs (the report keeps the
// records of stress tests, sweeps and series, and the lines themselves).
struct ReadValue {
    const nlohmann::json& value;
    const FoundRun* run;  // the run it holds, once read and checked; null for a record of another kind
    bool history_run;     // an element of a history's runs, in the history file's own form
    int line;             // where it begins
};
using ReadValueSink = std::function<void(const ReadValue&)>;

// A report page (`pyrelite-cli report`) carries the values it was made from between a line that is this
// opening tag and a line "</script>", as one JSON array, so that the readers here read the page as
// they read the files it was made from. The rest of the page is not read.
inline constexpr std::string_view report_results_opening = "<script type=\"application/json\" id=\"pyrelite-results\">";
inline constexpr std::string_view report_results_closing = "</script>";

// In a page's results, the members most runs share (the standard configuration, the reference digest)
// are written once, in a first object {"event": "run_defaults", "members": {...}}, and each run line
// leaves out those it shares: a thousand runs stay a small page. Each run is read with the members it
// left out put back, objects member by member. A shared member that the run did not have is written
// as null, and read as absent; so is a shared member the run had as null, which every reader takes
// as absent anyway.
nlohmann::json with_run_defaults(const nlohmann::json& defaults, const nlohmann::json& run);
// The run line as a page writes it after `defaults`: with_run_defaults(defaults, it) is `run` again.
nlohmann::json without_run_defaults(const nlohmann::json& defaults, const nlohmann::json& run);

// Reads one results file as its bytes arrive, keeping only the runs found and the line in progress.
// A JSON value (a run, a history file, an array of runs) may span any number of lines; every run is
// named by the line it begins on. A bad run is named and the rest still read; a file that breaks a
// limit (a line or a run of more than 1 MiB, more than 256 MiB, more than a million runs) is refused
// whole, the limit named.
class ResultsReader {
public:
    // `sink`, when given, is handed every run found (after its checks) and every record of another kind
    // (an object with an "event" member), in the order of the file.
    explicit ResultsReader(std::string file_name, ReadValueSink sink = {});
    ~ResultsReader();
    ResultsReader(const ResultsReader&) = delete;
    ResultsReader& operator=(const ResultsReader&) = delete;

    // The next bytes of the file. False once the file has been refused: reading further is useless.
    bool take(std::string_view bytes);
    // What the file held, once all its bytes were taken.
    ResultsReading finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the text of a results file named `file_name` (used in sources and errors), as ResultsReader
// does. Blank lines and the lines of other records that `--json` output holds (objects with an "event"
// member, such as summaries) are skipped.
ResultsReading read_results_text(std::string_view text, const std::string& file_name);

// Reads the file at `path` ("-" reads standard input) as it arrives. A file that cannot be read is an
// error naming it, and so is a file that holds no run (unless `sink` was handed another record).
ResultsReading read_results_file(const std::string& path, std::istream& standard_input, ReadValueSink sink = {});

}  // namespace pyrelite
