/*
 * Prints the same two kinds of result as plain text for a terminal, as a run of sections with a
 * blank line between them. Each writer decides which sections have something to show, and a print
 * function for each collects its rows in a TextTable, which can print only once it has them all
 * because the widest cell sets the width. Names and paths read from results go through shown or
 * printable first. Changes arrive as fractions and are multiplied by 100 just before they are
 * formatted.
 */
#include "report/comparison_writers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "text/count_text.h"
#include "text/display_width.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

constexpr int bar_width = 20;
// Limits for shown, which cuts longer text. The source column has no limit, so that a path can be
// read whole.
constexpr std::size_t max_processor_width = 36, max_os_width = 28, max_version_width = 20, max_machine_width = 24;

const char* const why_no_version =
    "scores compare only within one version, and these runs do not say which measured them";

// Keeps three states apart: a run that was never checked is not the same as one whose check
// failed, and the capitals make the failed one stand out in a column.
std::string verified_text(const std::optional<bool>& verified) {
    if (!verified) return "not checked";
    return *verified ? "yes" : "NO";
}

// Adding 0.5 before the cast rounds to the nearest mark: 0.87 gives 17.4, then 17.9, so 17 marks
// and 3 dots. The clamp keeps both lengths from going negative, which would turn into a huge size;
// a value above 1 gives a full bar.
std::string bar(double relative) {
    const int filled = std::clamp(static_cast<int>(relative * bar_width + 0.5), 0, bar_width);
    return std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(bar_width - filled), '.');
}

// Takes a fraction: 0.874 becomes "87.4 %".
std::string relative_text(double relative) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * relative);
    return text;
}

// A table whose columns are as wide as their widest cell. Columns of numbers align right.
class TextTable {
public:
    // The header becomes row 0, so print has a first row to size the columns from and the headings
    // count towards the widths. right_aligned needs one entry for each heading, and a row must not
    // have more cells than the header, since both are indexed by the cell's position.
    TextTable(std::vector<std::string> header, std::vector<bool> right_aligned)
        : rows_{std::move(header)}, right_aligned_(std::move(right_aligned)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    // Goes over the rows twice, first to find the width of each column and then to write the
    // lines.
    void print(std::ostream& out) const {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_) {
            // Measures the columns a cell takes on the screen, not its bytes, so that names with
            // characters outside ASCII still line up.
            for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
        }
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string pad(widths[c] - display_width(row[c]), ' ');
                line += "  ";
                // Right alignment puts the padding first: "Score" in a column 7 wide gets two
                // spaces before it. The last cell of a row gets no padding after it, so
                // left-aligned lines do not end in spaces.
                line += right_aligned_[c] ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
            }
            out << line << '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<bool> right_aligned_;
};

// Makes the text printable before cutting it, so the limit applies to what is really shown. Text
// with nothing left becomes "-", which keeps the cell from looking like a missing column.
std::string shown(const std::string& text, std::size_t width) {
    const std::string safe = printable(text);
    return safe.empty() ? "-" : truncated_text(safe, width);
}

std::string flags_cell(const FoundRun& r) {
    return environment_flags_text(environment_flags(r));
}

// The flags of every run in `runs`, for the legend under their table.
template <typename Runs, typename RunOf>
EnvironmentFlags flags_of(const Runs& runs, RunOf run_of) {
    EnvironmentFlags flags;
    // Joins the flags of all the runs, so the legend explains a flag once however many rows carry
    // it.
    for (const auto& r : runs) flags |= environment_flags(run_of(r));
    return flags;
}

// Prints nothing when no run in the table has a flag.
void print_legend(const EnvironmentFlags& flags, std::ostream& out) {
    if (flags.any()) out << "  " << environment_flags_legend(flags) << '\n';
}

// Prints one ranking by score or by energy. Each run must have a score, and in an energy ranking
// its joules too, because both are read without a test; average watts may be absent and then show
// as "-".
void print_ranking(RunType type, const std::string& version, const std::vector<RankedRun>& ranking, CompareBy by,
                   std::ostream& out) {
    if (by == CompareBy::score) {
        out << title_name(type) << " ranking of version " << shown(version, max_version_width)
            << ", verified runs of the standard benchmark (" << ranking.size() << ")\n";
    } else {
        out << title_name(type) << " energy ranking of version " << shown(version, max_version_width)
            << ", joules per image of verified runs of the standard benchmark, least first (" << ranking.size()
            << ")\n";
    }
    // "Relative" heads the bar and the empty heading its percentage, so the two read as one
    // column. The header, the alignments and each row below are built in the same steps; a column
    // added to one must be added to the other two at the same place.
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
        // Must match the two headings added above for an energy ranking: Watts and then Score,
        // between the percentage and the machine. An energy ranking so has 13 columns and one by
        // score 11.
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
    // The lambda names its return type as a reference; without that it would return a copy of each
    // run.
    print_legend(flags_of(ranking, [](const RankedRun& r) -> const FoundRun& { return r.run; }), out);
}

// The runs given here must have a score, which is read without a test, unlike in print_set_apart.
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
void print_set_apart(const std::string& title, const std::vector<FoundRun>& runs, bool failed_checks, std::ostream& out,
                     const std::string& reason = "") {
    out << title << " (" << runs.size() << ")\n";
    TextTable table({"Type", "Score", "Machine", "Flags", "Processor", "Threads", "OS", "Date", "Version", "Verified",
                     "Why", "Source"},
                    {false, true, false, false, false, true, false, false, false, false, false, false});
    for (const FoundRun& r : runs) {
        // Runs set apart may lack a score, so it is tested here. For the Why column a reason
        // passed by the caller wins over the run's own; without one, failed_checks chooses which
        // of the run's two reasons is shown.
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

// Shows the sign for gains too: 0.05 becomes "+5.0 %" and -0.034 becomes "-3.4 %".
std::string signed_percent_text(double fraction) {
    return number_text(100.0 * fraction, "%+.1f %%");
}

void print_look_at(const std::vector<LookAt>& look, std::ostream& out) {
    out << "Look at these machines (" << look.size() << ")\n";
    TextTable table({"Machine", "Type", "Version", "Processor", "Threads", "Median", "Why"},
                    {false, false, false, false, true, true, false});
    for (const LookAt& l : look) {
        // An entry may concern a machine as a whole and have no type, threads or median; those
        // cells show "-", with a thread count of 0 taken as not given.
        table.add({shown(l.machine, max_machine_width), l.type ? stored_name(*l.type) : "-",
                   shown(l.version, max_version_width), shown(l.cpu, max_processor_width),
                   l.threads > 0 ? std::to_string(l.threads) : "-", l.median ? number_text(*l.median, "%.0f") : "-",
                   printable(l.why)});
    }
    table.print(out);
}

// How sure a machine's median is, a whole score each end.
std::string median_interval_cell(const RunStatistics& s) {
    return interval_cell(s, [](double value) { return number_text(value, "%.0f"); });
}

// Explains the word "range" in the interval column; print_groups adds it only when a machine in
// the table needs it.
void print_range_note(std::ostream& out) {
    out << "  range: the lowest and the highest run of a machine with fewer than " << least_runs_for_median_interval
        << " runs, which a 95 % confidence interval of its median needs.\n";
}

// The groups of one version and type that hold more than one machine; a machine alone with its
// processor and thread count is only counted.
void print_groups(const std::vector<MachineGroup>& groups, RunType type, const std::string& version,
                  std::ostream& out) {
    // The groups of all versions and types come in one list, so both loops here apply the same
    // filter. Counting first is needed because the heading gives the number of shared groups
    // before the table.
    std::size_t shared = 0, alone = 0;
    for (const MachineGroup& g : groups) {
        if (g.type != type || g.version != version) continue;
        // The conditional yields the counter itself, not a copy, so the increment reaches shared
        // or alone.
        ++(g.machines.size() > 1 ? shared : alone);
    }
    out << title_name(type) << " groups of version " << shown(version, max_version_width)
        << ": machines with the same processor and thread count (" << shared << ")\n";
    if (shared > 0) {
        TextTable table({"Processor", "Threads", "Machine", "Runs", "Median", "95 % CI of median", "Against group",
                         "Group median", "Noise", "Note"},
                        {false, true, false, true, true, false, true, true, true, false});
        bool ranges = false;
        for (const MachineGroup& g : groups) {
            if (g.type != type || g.version != version || g.machines.size() < 2) continue;
            // What belongs to the whole group is printed on its first machine's row only; the rows
            // below leave those cells blank, which shows where a group begins.
            bool first = true;
            // Gives the noise in points and as a share of the group's median: 150 on a median of
            // 5000 reads "150 (3.0 %)".
            const std::string noise = number_text(g.spread.noise, "%.0f") + " (" +
                                      number_text(100.0 * g.spread.noise / g.spread.median, "%.1f %%") + ")";
            for (const MachineInGroup& m : g.machines) {
                table.add({first ? shown(g.cpu, max_processor_width) : "", first ? std::to_string(g.threads) : "",
                           shown(m.machine, max_machine_width), std::to_string(m.statistics.count),
                           number_text(m.median(), "%.0f"), median_interval_cell(m.statistics),
                           signed_percent_text(m.against_group), first ? number_text(g.spread.median, "%.0f") : "",
                           first ? noise : "", m.slow ? slow_text(m) : ""});
                // A machine with a single run has no interval either, but also no lowest and
                // highest run to tell apart, so it does not call for the note.
                ranges = ranges || (!m.statistics.median_interval && m.statistics.count > 1);
                first = false;
            }
        }
        table.print(out);
        if (ranges) print_range_note(out);
    }
    if (alone > 0) {
        out << "  " << alone
            << (alone == 1 ? " machine has a processor and thread count of its own"
                           : " machines have a processor and thread count of their own")
            << ": no group to compare with.\n";
    }
}

// The comparison is tested first because the verdict at the end reads it. When the outcome is only
// informed, the switch is left and the verdict's own words are used. With no default case, a
// compiler can warn about an outcome added later and not handled.
std::string baseline_result(const BaselineCheck& c) {
    if (!c.comparison) return "no baseline for this processor";
    switch (c.outcome) {
        case BaselineOutcome::below:
            return "BELOW";
        case BaselineOutcome::not_below:
            return "ok";
        case BaselineOutcome::undetermined:
            return "undetermined";
        case BaselineOutcome::informed:
            break;
    }
    return verdict_text(*c.comparison);
}

void print_baseline(const FleetFindings& fleet, std::ostream& out) {
    out << "Against the baseline " << printable(fleet.baseline_file)
        << ": each machine's runs against the baseline's of its version, type, processor and thread count";
    if (fleet.fail_below_percent) {
        // This limit is already a percentage and is not multiplied by 100, unlike the changes in
        // the table below.
        out << "; significantly more than " << number_text(*fleet.fail_below_percent, "%g %%") << " below fails";
    }
    out << " (" << fleet.checks.size() << ")\n";
    TextTable table({"Machine", "Type", "Version", "Processor", "Threads", "Runs", "Median", "Baseline runs",
                     "Baseline", "Against", "95 % CI", "p", "Result"},
                    {false, false, false, false, true, true, true, true, true, true, false, false, false});
    // A machine without a baseline keeps its row, with "-" in the columns that need one, so the
    // number of rows agrees with the count in the heading.
    for (const BaselineCheck& c : fleet.checks) {
        std::string interval = "-", p = "-";
        if (c.comparison && c.comparison->change_interval) {
            // Only the upper end carries the percent sign: -0.062 and -0.011 read "-6.2 to -1.1
            // %".
            interval = number_text(100.0 * c.comparison->change_interval->lower, "%+.1f") + " to " +
                       number_text(100.0 * c.comparison->change_interval->upper, "%+.1f %%");
        }
        if (c.comparison && c.comparison->p_value) p = p_value_figure(*c.comparison->p_value);
        table.add({shown(c.machine, max_machine_width), stored_name(c.type), shown(c.version, max_version_width),
                   shown(c.cpu, max_processor_width), std::to_string(c.threads), std::to_string(c.statistics.count),
                   number_text(c.median(), "%.0f"), c.comparison ? std::to_string(c.comparison->a.count) : "-",
                   c.comparison ? number_text(c.comparison->a.median, "%.0f") : "-",
                   c.comparison ? signed_percent_text(c.against_baseline()) : "-", interval, p, baseline_result(c)});
    }
    table.print(out);
}

}  // namespace

// Puts the machines to look at first, then the rankings, groups and baseline, and last the runs
// that were not ranked. Empty sections are skipped with their headings.
void write_comparison_table(const Comparison& comparison, const FleetFindings& fleet, const std::vector<RunType>& types,
                            CompareBy by, std::ostream& out) {
    bool first = true;
    // Call this just before a section that is sure to print, since it writes the blank line at
    // once. It also records that something was printed, which the "No runs to compare." line
    // further down depends on.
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
        // Follows the versions and types in the order of the rankings above, so a group is printed
        // only if its version is among the ranked ones and its type was asked for.
        for (const VersionRankings& v : comparison.versions) {
            for (const RunType type : types) {
                // Looks for a matching group before next_section is called; otherwise a version
                // and type without groups would leave a stray blank line and an empty heading.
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
        // These runs share one reason, so it is passed in and takes the place of the runs' own.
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
    // The two notes on runs counted once are not sections: they bring their own blank line and can
    // follow even "No runs to compare."
    if (comparison.duplicates > 0) {
        out << '\n' << comparison.duplicates << " run(s) found in more than one file were counted once.\n";
    }
    if (comparison.repeated > 0) {
        out << '\n' << comparison.repeated << " run(s) repeated within a file were counted once.\n";
    }
}

}  // namespace pyrelite

namespace pyrelite {

namespace {

// Says which way is better, because a higher score but a lower time means faster.
std::string ab_title(const AbRow& row) {
    return std::string(title_name(row.type)) + ", version " + shown(row.version, max_version_width) + ", " + row.work +
           (row.comparison.by == MeasuredBy::score ? " (by score, higher is faster)" : " (by time, lower is faster)");
}

// Serves rows with both sets and rows with one: a set without runs is skipped, so print_ab_only
// shows a single line of figures.
void print_ab_sets(const AbRow& row, std::ostream& out) {
    const MeasuredBy by = row.comparison.by;
    TextTable table({"Set", "Runs", "Median", "95 % CI of median", "Spread (MAD)"}, {false, true, true, false, true});
    // The pairs hold pointers, so the statistics are not copied; both pairs must have the same
    // type for the braced list to be looped over.
    for (const auto& [name, s] : {std::pair{"A", &row.comparison.a}, std::pair{"B", &row.comparison.b}}) {
        if (s->count == 0) continue;
        table.add({name, std::to_string(s->count), measured_value_text(s->median, by),
                   interval_cell(*s, [by](double value) { return measured_value_text(value, by); }),
                   percent_text(s->relative_mad)});
    }
    table.print(out);
}

void print_ab_outliers(const AbRow& row, std::ostream& out) {
    bool any = false;
    for (const auto& [name, runs] : {std::pair{"A", &row.a}, std::pair{"B", &row.b}}) {
        for (const AbRun& r : *runs) {
            if (!r.outlier) continue;
            // The heading waits for the first outlier in either set, so a row without outliers
            // prints nothing here.
            if (!any) out << "  Far from their set's others, and kept in the figures:\n";
            any = true;
            out << "    " << name << "  " << printable(r.source) << "  "
                << measured_value_text(r.value, row.comparison.by) << "  " << shown(r.machine, max_machine_width)
                << "  " << printable(r.explanation) << '\n';
        }
    }
}

void print_ab_row(const AbRow& row, std::ostream& out) {
    const SetComparison& c = row.comparison;
    out << ab_title(row) << '\n';
    print_ab_sets(row, out);
    // Without a test there is no change line, and the verdict alone has to say why. With one, the
    // p-value must be present, as it is read without a check, while the interval may be missing
    // and is then left out.
    if (c.test != SetTest::none) {
        out << "  B against A: " << signed_percent_text(c.change);
        if (c.change_interval) {
            out << " (95 % CI " << number_text(100.0 * c.change_interval->lower, "%+.1f") << " to "
                << number_text(100.0 * c.change_interval->upper, "%+.1f %%") << ")";
        }
        out << ", " << p_value_text(*c.p_value) << " ("
            << (c.test == SetTest::mann_whitney ? "Mann-Whitney" : "Welch's t-test") << ")\n";
    }
    out << "  Verdict: " << verdict_text(c) << '\n';
    print_ab_outliers(row, out);
}

// Lists work that one set did and the other did not. There is no change or verdict to print, so
// each row has just its title and the figures of the set that has runs.
void print_ab_only(const char* set, const char* other, const std::vector<AbRow>& rows, std::ostream& out) {
    out << "Only in " << set << ", nothing in " << other << " to compare with (" << rows.size() << ")\n";
    for (const AbRow& row : rows) {
        out << "  " << ab_title(row) << '\n';
        print_ab_sets(row, out);
    }
}

}  // namespace

void write_ab_table(const AbComparison& ab, std::ostream& out) {
    bool first = true;
    const auto next_section = [&] {
        if (!first) out << '\n';
        first = false;
    };
    for (const AbRow& row : ab.rows) {
        next_section();
        print_ab_row(row, out);
    }
    // Says so when no work is shared, rather than leaving the reader to infer it from what
    // follows. This also means that something is printed before the later sections and the closing
    // note in each case.
    if (ab.rows.empty()) {
        next_section();
        out << "No work that both sets did: nothing to compare.\n";
    }
    if (!ab.only_in_a.empty()) {
        next_section();
        print_ab_only("A", "B", ab.only_in_a, out);
    }
    if (!ab.only_in_b.empty()) {
        next_section();
        print_ab_only("B", "A", ab.only_in_b, out);
    }
    if (!ab.set_apart.empty()) {
        next_section();
        out << "Not compared (" << ab.set_apart.size() << ")\n";
        TextTable table({"Set", "Type", "Score", "Time", "Machine", "Version", "Why", "Source"},
                        {false, false, true, true, false, false, false, false});
        // These runs may lack a score, shown as "-", but the time is printed for each of them.
        for (const AbSetApart& s : ab.set_apart) {
            const RunResult& r = s.run.result;
            table.add({std::string(1, s.set), stored_name(r.type), r.score ? std::to_string(*r.score) : "-",
                       number_text(r.time_seconds, "%.3f s"), shown(r.system.computer_name, max_machine_width),
                       shown(r.version, max_version_width), printable(s.reason), printable(s.run.source)});
        }
        table.print(out);
    }
    // Printed after each comparison, even an empty one, so it starts with its own line break and
    // does not use next_section. The limits come from the constants and the margin in use, so the
    // text follows when they change; the margin is already a percentage here.
    out << "\nB's change is its speed against A's, from the medians. Each set's runs are compared by their ranks "
           "(Mann-Whitney) from "
        << least_runs_for_rank_test << " runs a side, by Welch's t-test below; \"the same\" when the change's 95 % "
        << "interval lies within \u00b1" << number_text(ab.margin_percent, "%g") << " % (--margin). A run beyond "
        << "its set's median \u00b1 " << number_text(outlier_deviations, "%g")
        << " median absolute deviations is marked, never dropped.\n";
}

}  // namespace pyrelite
