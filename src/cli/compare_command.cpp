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

#include "analysis/machine_groups.h"
#include "cli/exit_status.h"
#include "cli/usage_error.h"
#include "results/pseudonym.h"
#include "text/display_width.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

constexpr int bar_width = 20;
constexpr std::size_t max_processor_width = 36, max_os_width = 28, max_version_width = 20, max_machine_width = 24;

const char* const energy_not_available_text = "energy not available";

const char* const why_no_version =
    "scores compare only within one version, and these runs do not say which measured them";

std::string verified_text(const std::optional<bool>& verified) {
    if (!verified) return "not checked";
    return *verified ? "yes" : "NO";
}

std::string bar(double relative) {
    const int filled = std::clamp(static_cast<int>(relative * bar_width + 0.5), 0, bar_width);
    return std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(bar_width - filled), '.');
}

std::string relative_text(double relative) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * relative);
    return text;
}

// A table whose columns are as wide as their widest cell. Columns of numbers align right.
class TextTable {
public:
    TextTable(std::vector<std::string> header, std::vector<bool> right_aligned)
        : rows_{std::move(header)}, right_aligned_(std::move(right_aligned)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    void print(std::ostream& out) const {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
        }
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string pad(widths[c] - display_width(row[c]), ' ');
                line += "  ";
                line += right_aligned_[c] ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
            }
            out << line << '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<bool> right_aligned_;
};

std::string shown(const std::string& text, std::size_t width) {
    const std::string safe = printable(text);
    return safe.empty() ? "-" : truncated_text(safe, width);
}

std::string flags_cell(const FoundRun& r) { return environment_flags_text(environment_flags(r)); }

// The flags of every run in `runs`, for the legend under their table.
template <typename Runs, typename RunOf>
EnvironmentFlags flags_of(const Runs& runs, RunOf run_of) {
    EnvironmentFlags flags;
    for (const auto& r : runs) flags |= environment_flags(run_of(r));
    return flags;
}

void print_legend(const EnvironmentFlags& flags, std::ostream& out) {
    if (flags.any()) out << "  " << environment_flags_legend(flags) << '\n';
}

std::string number_text(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void print_ranking(RunType type, const std::string& version, const std::vector<RankedRun>& ranking,
                   CompareBy by, std::ostream& out) {
    if (by == CompareBy::score) {
        out << title_name(type) << " ranking of version " << shown(version, max_version_width)
            << ", verified runs of the standard benchmark (" << ranking.size() << ")\n";
    } else {
        out << title_name(type) << " energy ranking of version " << shown(version, max_version_width)
            << ", joules per image of verified runs of the standard benchmark, least first (" << ranking.size()
            << ")\n";
    }
    std::vector<std::string> header{"Rank", by == CompareBy::score ? "Score" : "Joules", "Relative", ""};
    std::vector<bool> right{true, true, false, true};
    if (by == CompareBy::energy) {
        header.insert(header.end(), {"Watts", "Score"});
        right.insert(right.end(), {true, true});
    }
    header.insert(header.end(), {"Machine", "Flags", "Processor", "Threads", "OS", "Date", "Source"});
    right.insert(right.end(), {false, false, false, true, false, false, false});
    TextTable table(std::move(header), std::move(right));
    for (const RankedRun& r : ranking) {
        std::vector<std::string> row{std::to_string(r.rank)};
        if (by == CompareBy::score) {
            row.push_back(std::to_string(*r.run.result.score));
        } else {
            row.push_back(number_text(*r.run.result.environment.energy_joules, "%.0f"));
        }
        row.insert(row.end(), {bar(r.relative), relative_text(r.relative)});
        if (by == CompareBy::energy) {
            row.push_back(r.run.result.environment.average_watts
                              ? number_text(*r.run.result.environment.average_watts, "%.1f")
                              : "-");
            row.push_back(std::to_string(*r.run.result.score));
        }
        row.insert(row.end(), {shown(r.run.result.system.computer_name, max_machine_width), flags_cell(r.run),
                               shown(r.run.result.system.cpu_name, max_processor_width),
                               std::to_string(r.run.result.threads), shown(r.run.result.system.os_name, max_os_width),
                               shown(r.run.result.date, 19), printable(r.run.source)});
        table.add(std::move(row));
    }
    table.print(out);
    print_legend(flags_of(ranking, [](const RankedRun& r) -> const FoundRun& { return r.run; }), out);
}

void print_version_not_recorded(const std::vector<FoundRun>& runs, std::ostream& out) {
    out << "Version not recorded, not ranked (" << runs.size() << "): " << why_no_version << "\n";
    TextTable table({"Type", "Score", "Machine", "Flags", "Processor", "Threads", "OS", "Date", "Source"},
                    {false, true, false, false, false, true, false, false, false});
    for (const FoundRun& r : runs) {
        table.add({stored_name(r.result.type), std::to_string(*r.result.score),
                   shown(r.result.system.computer_name, max_machine_width), flags_cell(r),
                   shown(r.result.system.cpu_name, max_processor_width), std::to_string(r.result.threads),
                   shown(r.result.system.os_name, max_os_width), shown(r.result.date, 19), printable(r.source)});
    }
    table.print(out);
    print_legend(flags_of(runs, [](const FoundRun& r) -> const FoundRun& { return r; }), out);
}

// The runs set apart, each with the reason it was (`reason`, or the run's own).
void print_set_apart(const std::string& title, const std::vector<FoundRun>& runs, bool failed_checks,
                     std::ostream& out, const std::string& reason = "") {
    out << title << " (" << runs.size() << ")\n";
    TextTable table({"Type", "Score", "Machine", "Flags", "Processor", "Threads", "OS", "Date", "Version", "Verified",
                     "Why", "Source"},
                    {false, true, false, false, false, true, false, false, false, false, false, false});
    for (const FoundRun& r : runs) {
        table.add({stored_name(r.result.type), r.result.score ? std::to_string(*r.result.score) : "-",
                   shown(r.result.system.computer_name, max_machine_width), flags_cell(r),
                   shown(r.result.system.cpu_name, max_processor_width), std::to_string(r.result.threads),
                   shown(r.result.system.os_name, max_os_width), shown(r.result.date, 19),
                   shown(r.result.version, max_version_width), verified_text(r.result.verified),
                   !reason.empty() ? reason
                   : failed_checks ? r.failed_check
                                   : r.not_ranked_because,
                   printable(r.source)});
    }
    table.print(out);
    print_legend(flags_of(runs, [](const FoundRun& r) -> const FoundRun& { return r; }), out);
}

// What a comparison finds about fleets: groups of machines with the same processor and thread count,
// each machine against a baseline, and the machines that deserve a look.
struct FleetFindings {
    bool show_groups = false;
    std::vector<MachineGroup> groups;
    std::string baseline_file;  // empty without a baseline
    std::optional<double> fail_below_percent;
    std::vector<BaselineCheck> checks;
};

// One machine that deserves a look, and why.
struct LookAt {
    std::string machine;
    RunType type = RunType::single;
    std::string version, cpu;
    std::int32_t threads = 0;
    double median = 0.0;
    std::string why;
};

std::string signed_percent_text(double fraction) {
    return number_text(100.0 * fraction, "%+.1f %%");
}

std::string slow_text(const MachineInGroup& m) {
    return "slow for its group: " + number_text(-100.0 * m.against_group, "%.1f %%") + " below the group's median";
}

std::string below_text(const BaselineCheck& check, double fail_below_percent) {
    return "below the baseline by " + number_text(-100.0 * check.against_baseline, "%.1f %%") + " (more than " +
           number_text(fail_below_percent, "%g %%") + ")";
}

// The slow machines of their groups, and those below the baseline, each once with every reason.
std::vector<LookAt> machines_to_look_at(const FleetFindings& fleet) {
    std::vector<LookAt> look;
    std::map<std::tuple<std::string, RunType, std::string, std::string, std::int32_t>, std::size_t> index;
    const auto add = [&](const std::string& machine, RunType type, const std::string& version,
                         const std::string& cpu, std::int32_t threads, double median, const std::string& why) {
        const auto [at, added] = index.try_emplace({machine, type, version, cpu, threads}, look.size());
        if (added) {
            look.push_back({machine, type, version, cpu, threads, median, why});
        } else {
            look[at->second].why += "; " + why;
        }
    };
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                if (m.slow) add(m.machine, g.type, g.version, g.cpu, g.threads, m.median, slow_text(m));
            }
        }
    }
    for (const BaselineCheck& c : fleet.checks) {
        if (c.below) add(c.machine, c.type, c.version, c.cpu, c.threads, c.median, below_text(c, *fleet.fail_below_percent));
    }
    return look;
}

void print_look_at(const std::vector<LookAt>& look, std::ostream& out) {
    out << "Look at these machines (" << look.size() << ")\n";
    TextTable table({"Machine", "Type", "Version", "Processor", "Threads", "Median", "Why"},
                    {false, false, false, false, true, true, false});
    for (const LookAt& l : look) {
        table.add({shown(l.machine, max_machine_width), stored_name(l.type), shown(l.version, max_version_width),
                   shown(l.cpu, max_processor_width), std::to_string(l.threads), number_text(l.median, "%.0f"),
                   l.why});
    }
    table.print(out);
}

// The groups of one version and type that hold more than one machine; a machine alone with its
// processor and thread count is only counted.
void print_groups(const std::vector<MachineGroup>& groups, RunType type, const std::string& version,
                  std::ostream& out) {
    std::size_t shared = 0, alone = 0;
    for (const MachineGroup& g : groups) {
        if (g.type != type || g.version != version) continue;
        ++(g.machines.size() > 1 ? shared : alone);
    }
    out << title_name(type) << " groups of version " << shown(version, max_version_width)
        << ": machines with the same processor and thread count (" << shared << ")\n";
    if (shared > 0) {
        TextTable table({"Processor", "Threads", "Machine", "Runs", "Median", "Against group", "Group median",
                         "Noise", "Note"},
                        {false, true, false, true, true, true, true, true, false});
        for (const MachineGroup& g : groups) {
            if (g.type != type || g.version != version || g.machines.size() < 2) continue;
            bool first = true;
            const std::string noise = number_text(g.spread.noise, "%.0f") + " (" +
                                      number_text(100.0 * g.spread.noise / g.spread.median, "%.1f %%") + ")";
            for (const MachineInGroup& m : g.machines) {
                table.add({first ? shown(g.cpu, max_processor_width) : "", first ? std::to_string(g.threads) : "",
                           shown(m.machine, max_machine_width), std::to_string(m.runs), number_text(m.median, "%.0f"),
                           signed_percent_text(m.against_group), first ? number_text(g.spread.median, "%.0f") : "",
                           first ? noise : "", m.slow ? slow_text(m) : ""});
                first = false;
            }
        }
        table.print(out);
    }
    if (alone > 0) {
        out << "  " << alone
            << (alone == 1 ? " machine has a processor and thread count of its own"
                           : " machines have a processor and thread count of their own")
            << ": no group to compare with.\n";
    }
}

void print_baseline(const FleetFindings& fleet, std::ostream& out) {
    out << "Against the baseline " << printable(fleet.baseline_file)
        << ": each machine's median against the baseline's for its version, type, processor and thread count";
    if (fleet.fail_below_percent) out << "; more than " << number_text(*fleet.fail_below_percent, "%g %%") << " below fails";
    out << " (" << fleet.checks.size() << ")\n";
    TextTable table({"Machine", "Type", "Version", "Processor", "Threads", "Median", "Baseline", "Against", "Result"},
                    {false, false, false, false, true, true, true, true, false});
    for (const BaselineCheck& c : fleet.checks) {
        std::string result = "no baseline for this processor";
        if (c.baseline_median) result = c.below ? "BELOW" : fleet.fail_below_percent ? "ok" : "";
        table.add({shown(c.machine, max_machine_width), stored_name(c.type), shown(c.version, max_version_width),
                   shown(c.cpu, max_processor_width), std::to_string(c.threads), number_text(c.median, "%.0f"),
                   c.baseline_median ? number_text(*c.baseline_median, "%.0f") : "-",
                   c.baseline_median ? signed_percent_text(c.against_baseline) : "-", result});
    }
    table.print(out);
}

// Where a ranked run's machine stands in its group and against the baseline, for its CSV row.
struct MachineStanding {
    const MachineGroup* group = nullptr;
    const MachineInGroup* machine = nullptr;
    const BaselineCheck* check = nullptr;
};

using StandingKey = std::tuple<std::string, RunType, std::string, std::int32_t, std::string>;

std::map<StandingKey, MachineStanding> standings(const FleetFindings& fleet) {
    std::map<StandingKey, MachineStanding> found;
    if (fleet.show_groups) {
        for (const MachineGroup& g : fleet.groups) {
            for (const MachineInGroup& m : g.machines) {
                MachineStanding& s = found[{g.version, g.type, g.cpu, g.threads, m.machine}];
                s.group = &g;
                s.machine = &m;
            }
        }
    }
    for (const BaselineCheck& c : fleet.checks) found[{c.version, c.type, c.cpu, c.threads, c.machine}].check = &c;
    return found;
}

StandingKey standing_key(const FoundRun& r) {
    return {r.result.version, r.result.type, r.result.system.cpu_name, r.result.threads, machine_of(r)};
}

nlohmann::json groups_json(const std::vector<MachineGroup>& groups) {
    nlohmann::json list = nlohmann::json::array();
    for (const MachineGroup& g : groups) {
        nlohmann::json machines = nlohmann::json::array();
        for (const MachineInGroup& m : g.machines) {
            machines.push_back({{"computer_name", m.machine},
                                {"runs", m.runs},
                                {"median", m.median},
                                {"against_group", m.against_group},
                                {"slow_for_group", m.slow}});
        }
        list.push_back({{"version", g.version},
                        {"type", stored_name(g.type)},
                        {"cpu", g.cpu},
                        {"threads", g.threads},
                        {"median", g.spread.median},
                        {"median_absolute_deviation", g.spread.mad},
                        {"noise", g.spread.noise},
                        {"machines", std::move(machines)}});
    }
    return list;
}

nlohmann::json fleet_json(const FleetFindings& fleet) {
    nlohmann::json j;
    if (fleet.show_groups) j["groups"] = groups_json(fleet.groups);
    nlohmann::json look = nlohmann::json::array();
    for (const LookAt& l : machines_to_look_at(fleet)) {
        look.push_back({{"computer_name", l.machine},
                        {"type", stored_name(l.type)},
                        {"version", l.version},
                        {"cpu", l.cpu},
                        {"threads", l.threads},
                        {"median", l.median},
                        {"why", l.why}});
    }
    j["look_at"] = std::move(look);
    if (!fleet.baseline_file.empty()) {
        nlohmann::json machines = nlohmann::json::array();
        for (const BaselineCheck& c : fleet.checks) {
            machines.push_back(
                {{"computer_name", c.machine},
                 {"type", stored_name(c.type)},
                 {"version", c.version},
                 {"cpu", c.cpu},
                 {"threads", c.threads},
                 {"median", c.median},
                 {"baseline_median", c.baseline_median ? nlohmann::json(*c.baseline_median) : nlohmann::json(nullptr)},
                 {"against_baseline", c.baseline_median ? nlohmann::json(c.against_baseline) : nlohmann::json(nullptr)},
                 {"below", c.below}});
        }
        j["baseline"] = {{"file", fleet.baseline_file},
                         {"fail_below_percent", fleet.fail_below_percent ? nlohmann::json(*fleet.fail_below_percent)
                                                                         : nlohmann::json(nullptr)},
                         {"machines", std::move(machines)}};
    }
    return j;
}

nlohmann::json run_json(const FoundRun& r) {
    nlohmann::json j;
    j["type"] = stored_name(r.result.type);
    j["score"] = r.result.score ? nlohmann::json(*r.result.score) : nlohmann::json(nullptr);
    j["time_seconds"] = r.result.time_seconds;
    j["threads"] = r.result.threads;
    j["cpu"] = r.result.system.cpu_name;
    j["os"] = r.result.system.os_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.os_name);
    j["date"] = r.result.date;
    j["version"] = r.result.version.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.version);
    j["verified"] = r.result.verified ? nlohmann::json(*r.result.verified) : nlohmann::json(nullptr);
    j["source"] = r.source;
    j["computer_name"] =
        r.result.system.computer_name.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.result.system.computer_name);
    nlohmann::json flags = nlohmann::json::array();
    for (const EnvironmentFlagText& flag : environment_flag_texts(environment_flags(r))) flags.push_back(flag.name);
    j["flags"] = std::move(flags);
    const auto optional_number = [](const std::optional<double>& value) {
        return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    };
    j["energy_joules"] = optional_number(r.result.environment.energy_joules);
    j["average_watts"] = optional_number(r.result.environment.average_watts);
    return j;
}

void print_json(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types, CompareBy by,
                std::ostream& out) {
    nlohmann::json rankings = nlohmann::json::array();
    for (const VersionRankings& v : c.versions) {
        nlohmann::json version{{"version", v.version}};
        for (const RunType type : types) {
            nlohmann::json list = nlohmann::json::array();
            for (const RankedRun& r : v.ranking(type)) {
                nlohmann::json j = run_json(r.run);
                j["rank"] = r.rank;
                j["relative"] = r.relative;
                list.push_back(std::move(j));
            }
            version[stored_name(type)] = std::move(list);
        }
        rankings.push_back(std::move(version));
    }
    const auto with_reasons = [](const std::vector<FoundRun>& runs, std::string FoundRun::*reason) {
        nlohmann::json list = nlohmann::json::array();
        for (const FoundRun& r : runs) {
            nlohmann::json j = run_json(r);
            j["reason"] = r.*reason;
            list.push_back(std::move(j));
        }
        return list;
    };
    nlohmann::json version_not_recorded = nlohmann::json::array();
    for (const FoundRun& r : c.version_not_recorded) version_not_recorded.push_back(run_json(r));
    nlohmann::json document{{"by", by == CompareBy::score ? "score" : "energy"},
                            {"rankings", rankings},
                            {"version_not_recorded", version_not_recorded},
                            {"not_ranked", with_reasons(c.not_ranked, &FoundRun::not_ranked_because)},
                            {"failed_checks", with_reasons(c.failed_checks, &FoundRun::failed_check)}};
    if (by == CompareBy::energy) {
        nlohmann::json unavailable = nlohmann::json::array();
        for (const FoundRun& r : c.energy_not_available) unavailable.push_back(run_json(r));
        document["energy_not_available"] = std::move(unavailable);
    }
    document.update(fleet_json(fleet));
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A cell that a spreadsheet shows as the text it is. The cells come from other machines: a processor
// name beginning with '=' would be run as a formula, and a control character would reach the file.
// Control characters (bidirectional overrides included) become '?'; a cell that would begin a formula
// ('=', '+', '-', '@', tab, carriage return) is prefixed with a single quote, as spreadsheets expect.
std::string csv_field(const std::string& text) {
    std::string cell = printable(text);
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        cell.insert(0, 1, '\'');
    }
    if (cell.find_first_of(",\"") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void print_csv(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types,
               std::ostream& out) {
    out << "type,rank,score,relative,time_seconds,cpu,threads,os,date,verified,not_ranked_because,source,version,"
           "failed_check,computer_name,flags,energy_joules,average_watts,machine_median,group_median,group_noise,"
           "slow_for_group,baseline_median,below_baseline\n";
    const std::map<StandingKey, MachineStanding> standing = standings(fleet);
    auto row = [&](const FoundRun& r, const std::string& rank, const std::string& relative) {
        MachineStanding s;
        if (!rank.empty()) {
            if (const auto found = standing.find(standing_key(r)); found != standing.end()) s = found->second;
        }
        const BaselineCheck* check = s.check && s.check->baseline_median ? s.check : nullptr;
        char time_text[32];
        std::snprintf(time_text, sizeof time_text, "%.3f", r.result.time_seconds);
        const std::string cells[] = {
            stored_name(r.result.type),
            rank,
            r.result.score ? std::to_string(*r.result.score) : "",
            relative,
            time_text,
            r.result.system.cpu_name,
            std::to_string(r.result.threads),
            r.result.system.os_name,
            r.result.date,
            r.result.verified ? (*r.result.verified ? "true" : "false") : "",
            r.not_ranked_because,
            r.source,
            r.result.version,
            r.failed_check,
            r.result.system.computer_name,
            flags_cell(r),
            r.result.environment.energy_joules ? number_text(*r.result.environment.energy_joules, "%.3f") : "",
            r.result.environment.average_watts ? number_text(*r.result.environment.average_watts, "%.3f") : "",
            s.machine ? number_text(s.machine->median, "%.1f") : "",
            s.group ? number_text(s.group->spread.median, "%.1f") : "",
            s.group ? number_text(s.group->spread.noise, "%.1f") : "",
            s.machine ? (s.machine->slow ? "true" : "false") : "",
            check ? number_text(*check->baseline_median, "%.1f") : "",
            check ? (check->below ? "true" : "false") : ""};
        std::string line;
        for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + csv_field(cell);
        out << line << '\n';
    };
    for (const VersionRankings& v : c.versions) {
        for (const RunType type : types) {
            for (const RankedRun& r : v.ranking(type)) {
                char relative[32];
                std::snprintf(relative, sizeof relative, "%.4f", r.relative);
                row(r.run, std::to_string(r.rank), relative);
            }
        }
    }
    for (FoundRun r : c.version_not_recorded) {
        r.not_ranked_because = "version not recorded";
        row(r, "", "");
    }
    for (FoundRun r : c.energy_not_available) {
        r.not_ranked_because = energy_not_available_text;
        row(r, "", "");
    }
    for (const FoundRun& r : c.not_ranked) row(r, "", "");
    for (const FoundRun& r : c.failed_checks) row(r, "", "");
}

// Names replaced by their pseudonyms, and the file by its place on the command line: the paths
// results are collected under (results/HOST/...) name the machines too.
void anonymize(std::vector<FoundRun>& runs, const std::string& salt, std::size_t file_number) {
    for (FoundRun& r : runs) {
        r.result.system.computer_name = pseudonym(salt, r.result.system.computer_name);
        r.source = "file " + std::to_string(file_number) + r.source.substr(r.source.rfind(':'));
    }
}

void print_table(const Comparison& comparison, const FleetFindings& fleet, const std::vector<RunType>& types,
                 CompareBy by, std::ostream& out) {
    bool first = true;
    const auto next_section = [&] {
        if (!first) out << '\n';
        first = false;
    };
    if (const std::vector<LookAt> look = machines_to_look_at(fleet); !look.empty()) {
        next_section();
        print_look_at(look, out);
    }
    for (const VersionRankings& v : comparison.versions) {
        for (const RunType type : types) {
            const auto& ranking = v.ranking(type);
            if (ranking.empty()) continue;
            next_section();
            print_ranking(type, v.version, ranking, by, out);
        }
    }
    if (fleet.show_groups) {
        for (const VersionRankings& v : comparison.versions) {
            for (const RunType type : types) {
                const bool any = std::any_of(fleet.groups.begin(), fleet.groups.end(), [&](const MachineGroup& g) {
                    return g.type == type && g.version == v.version;
                });
                if (!any) continue;
                next_section();
                print_groups(fleet.groups, type, v.version, out);
            }
        }
    }
    if (!fleet.baseline_file.empty()) {
        next_section();
        print_baseline(fleet, out);
    }
    if (!comparison.version_not_recorded.empty()) {
        next_section();
        print_version_not_recorded(comparison.version_not_recorded, out);
    }
    if (!comparison.energy_not_available.empty()) {
        next_section();
        print_set_apart("Energy not available, not ranked by energy: these runs did not measure it",
                        comparison.energy_not_available, false, out, energy_not_available_text);
    }
    if (!comparison.not_ranked.empty()) {
        next_section();
        print_set_apart("Not ranked: custom, partial, unverified or emulated runs", comparison.not_ranked, false, out);
    }
    if (!comparison.failed_checks.empty()) {
        next_section();
        print_set_apart("Not ranked: figures that do not add up", comparison.failed_checks, true, out);
    }
    if (first) out << "No runs to compare.\n";
    if (comparison.duplicates > 0) {
        out << '\n' << comparison.duplicates << " run(s) found in more than one file were counted once.\n";
    }
    if (comparison.repeated > 0) {
        out << '\n' << comparison.repeated << " run(s) repeated within a file were counted once.\n";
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
        case CompareFormat::json: print_json(comparison, fleet, types, options.by, out); break;
        case CompareFormat::csv: print_csv(comparison, fleet, types, out); break;
        case CompareFormat::table: print_table(comparison, fleet, types, options.by, out); break;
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
