#include "report/comparison_writers.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "text/count_text.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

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

}  // namespace

void write_comparison_csv(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types,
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
            environment_flags_text(environment_flags(r)),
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

}  // namespace pyrelite
