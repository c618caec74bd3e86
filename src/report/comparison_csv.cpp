/*
 * Writes two kinds of comparison as CSV: the ranked fleet of runs, and two sets of runs set
 * against each other. Each writer prints a fixed header, then builds every row as a list of text
 * cells that a local lambda passes through csv_field and joins with commas. Cells match columns by
 * position alone, so a column must be added at the same place in the header and in the row. A
 * value that does not exist becomes an empty cell, which keeps the later columns in line.
 */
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
// ('=', '+', '-', '@', tab, carriage return) is prefixed with a single quote, as spreadsheets expect;
// a negative number stays a number.
// A plain decimal number ("-0.1534"), which a spreadsheet reads as the number it is, never as a formula.
bool plain_number(std::string_view text) {
    // Only a minus sign is dropped, so "+5" is no plain number and csv_field prefixes it.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Both parts need at least one digit: "-0.1534" splits into "0" and "1534" and passes, while
    // "-.5", "-1." and "-1e-05" fail. A second point fails too, because it lands in the fractional
    // part.
    return digits(text.substr(0, point)) && (point == std::string_view::npos || digits(text.substr(point + 1)));
}

std::string csv_field(const std::string& text) {
    std::string cell = printable(text);
    // The first character is taken from the raw text, because a leading tab or carriage return is
    // already a '?' in the cell.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
        !plain_number(text)) {
        cell.insert(0, 1, '\'');
    }
    // Quoting comes last so that it also encloses an added single quote. A cell holding a "b", c
    // is written as "a ""b"", c".
    if (cell.find_first_of(",\"") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

// Ranked runs come first, by version, then in the order of types, then by rank; the four lists of
// unranked runs follow. The types filter applies to the ranked runs only.
void write_comparison_csv(const Comparison& c, const FleetFindings& fleet, const std::vector<RunType>& types,
                          std::ostream& out) {
    out << "type,rank,score,relative,time_seconds,cpu,threads,os,date,verified,not_ranked_because,source,version,"
           "failed_check,computer_name,flags,energy_joules,average_watts,machine_median,group_median,group_noise,"
           "slow_for_group,baseline_median,below_baseline,machine_runs,machine_median_ci_lower,machine_median_ci_upper,"
           "baseline_outcome,change_ci_lower,change_ci_upper,p_value\n";
    const std::map<StandingKey, MachineStanding> standing = standings(fleet);
    auto row = [&](const FoundRun& r, const std::string& rank, const std::string& relative) {
        MachineStanding s;
        // An empty rank marks an unranked run. It skips the lookup, so it does not borrow the
        // figures of a machine whose other runs are ranked.
        if (!rank.empty()) {
            if (const auto found = standing.find(standing_key(r)); found != standing.end()) s = found->second;
        }
        // A check without a comparison counts as none here, which lets the cells below dereference
        // the comparison freely. The baseline_outcome cell reads s.check instead, so the outcome
        // is still written in that case.
        const BaselineCheck* check = s.check && s.check->comparison ? s.check : nullptr;
        // The machine's own statistics win, and those of its baseline check stand in when it has
        // none. The slow_for_group cell has no such substitute and stays empty.
        const RunStatistics* machine = s.machine ? &s.machine->statistics : s.check ? &s.check->statistics : nullptr;
        const Interval* machine_interval = machine && machine->median_interval ? &*machine->median_interval : nullptr;
        const Interval* change_interval =
            check && check->comparison->change_interval ? &*check->comparison->change_interval : nullptr;
        // The pointer to member picks the end of the interval, so one helper serves lower and
        // upper bounds; a null interval gives an empty cell.
        const auto figure = [](const Interval* interval, double Interval::*end, const char* format) {
            return interval ? number_text(interval->*end, format) : std::string();
        };
        char time_text[32];
        std::snprintf(time_text, sizeof time_text, "%.3f", r.result.time_seconds);
        // The verified cell has three states: true, false, or empty when the run carries no such
        // value.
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
            machine ? number_text(machine->median, "%.1f") : "",
            s.group ? number_text(s.group->spread.median, "%.1f") : "",
            s.group ? number_text(s.group->spread.noise, "%.1f") : "",
            s.machine ? (s.machine->slow ? "true" : "false") : "",
            check ? number_text(*check->baseline_median(), "%.1f") : "",
            check ? (check->below() ? "true" : "false") : "",
            machine ? std::to_string(machine->count) : "",
            figure(machine_interval, &Interval::lower, "%.1f"),
            figure(machine_interval, &Interval::upper, "%.1f"),
            s.check ? stored_name(s.check->outcome) : "",
            figure(change_interval, &Interval::lower, "%.4f"),
            figure(change_interval, &Interval::upper, "%.4f"),
            check && check->comparison->p_value ? number_text(*check->comparison->p_value, "%.4g") : ""};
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
    // Taken by value, because the reason is filled in on the copy while the comparison itself is
    // const. The last two lists are written with the reasons their runs already carry.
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

namespace pyrelite {

// Rows found in both sets come first with the verdict of their comparison; those found in one set
// follow, with only_in_a or only_in_b in its place.
void write_ab_csv(const AbComparison& ab, std::ostream& out) {
    out << "version,type,work,measured_by,a_runs,a_median,a_median_ci_lower,a_median_ci_upper,a_minimum,a_maximum,"
           "b_runs,b_median,b_median_ci_lower,b_median_ci_upper,b_minimum,b_maximum,change,change_ci_lower,"
           "change_ci_upper,p_value,test,verdict,verdict_text,a_outliers,b_outliers\n";
    const auto figure = [](const std::optional<double>& value, const char* format) {
        return value ? number_text(*value, format) : std::string();
    };
    const auto set_cells = [&](const RunStatistics& s, const std::vector<AbRun>& runs,
                               std::vector<std::string>& cells) {
        // An empty set still fills its six columns, a count of 0 and five blanks, or everything
        // after it would shift left.
        if (runs.empty()) {
            cells.insert(cells.end(), {"0", "", "", "", "", ""});
            return;
        }
        const auto end = [&](double Interval::*which) {
            return s.median_interval ? std::optional<double>((*s.median_interval).*which) : std::nullopt;
        };
        // Six significant digits suit both measures, as the values may be scores or seconds.
        cells.insert(cells.end(), {std::to_string(s.count), number_text(s.median, "%.6g"),
                                   figure(end(&Interval::lower), "%.6g"), figure(end(&Interval::upper), "%.6g"),
                                   number_text(s.minimum, "%.6g"), number_text(s.maximum, "%.6g")});
    };
    // Puts all outliers of a set into one cell, as in "run1 (reason); run2 (reason)".
    const auto outliers = [](const std::vector<AbRun>& runs) {
        std::string list;
        for (const AbRun& r : runs) {
            if (r.outlier) list += (list.empty() ? "" : "; ") + r.source + " (" + r.explanation + ")";
        }
        return list;
    };
    const auto row = [&](const AbRow& r, const std::string& verdict) {
        const SetComparison& c = r.comparison;
        // With one set empty there is nothing to compare, so the change and the verdict's wording
        // are left blank instead of showing a figure such as 0.0000.
        const bool both = !r.a.empty() && !r.b.empty();
        std::vector<std::string> cells{r.version, stored_name(r.type), r.work,
                                       c.by == MeasuredBy::score ? "score" : "time_seconds"};
        set_cells(c.a, r.a, cells);
        set_cells(c.b, r.b, cells);
        const auto end = [&](double Interval::*which) {
            return c.change_interval ? std::optional<double>((*c.change_interval).*which) : std::nullopt;
        };
        cells.insert(cells.end(), {both ? number_text(c.change, "%.4f") : "", figure(end(&Interval::lower), "%.4f"),
                                   figure(end(&Interval::upper), "%.4f"), figure(c.p_value, "%.4g"),
                                   c.test == SetTest::none ? "" : stored_name(c.test), verdict,
                                   both ? verdict_text(c) : "", outliers(r.a), outliers(r.b)});
        std::string line;
        for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + csv_field(cell);
        out << line << '\n';
    };
    for (const AbRow& r : ab.rows) row(r, stored_name(r.comparison.verdict));
    for (const AbRow& r : ab.only_in_a) row(r, "only_in_a");
    for (const AbRow& r : ab.only_in_b) row(r, "only_in_b");
}

}  // namespace pyrelite
