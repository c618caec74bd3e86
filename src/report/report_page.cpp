/*
 * Turns the results read from files into one self-contained HTML page: sections of SVG charts,
 * tables with the same figures, and the values themselves embedded at the end. report_page
 * compares the runs once and passes the outcome, with the input's series, tests and sweeps, to
 * section functions that append to one shared Page. A part without data is skipped before its
 * section is opened, either by its own function or by a test in report_page, so the contents do
 * not list it. Page also hands out the ids and gathers the section titles, so all sections have to
 * be written before the contents are asked for. Table, figure and the heading code escape the
 * plain text they are given, while finished SVG goes in as it is.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "analysis/ab_comparison.h"
#include "analysis/comparison.h"
#include "analysis/fleet.h"
#include "analysis/machine_groups.h"
#include "analysis/run_statistics.h"
#include "analysis/set_comparison.h"
#include "bench/time_estimate.h"
#include "pyrelite_version.h"
#include "report/html_writer.h"
#include "text/count_text.h"
#include "text/display_width.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

using Anchor = SvgChart::Anchor;
using Point = std::pair<double, double>;

// The width, in chart coordinates, of the charts here except the scaling chart, which sets a
// narrower one of its own. The style sheet caps a chart at the width of the page.
constexpr double chart_width = 800.0;
// Tied to the classes s0 to s5 in page_style, since line i takes class "s" + i % series_classes.
// It is also the most lines timelines_drawn lets through, so raising it calls for more colours in
// the style sheet and makes the over-time chart busier.
constexpr std::size_t series_classes = 6;  // line colours, used in turn
constexpr std::size_t label_columns = 30;  // a machine's name on a chart, in terminal columns

// Colours reach at least 4.5:1 against white, so marks and their labels stay readable, printed too.
const char* const page_style = R"(
:root{color-scheme:light}
body{font:15px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:#1a1a1a;background:#fff;max-width:62rem;margin:0 auto;padding:1rem 1.5rem}
h1{font-size:1.6rem;margin:.5rem 0}
h2{font-size:1.3rem;margin:2.4rem 0 .6rem;padding-bottom:.2rem;border-bottom:1px solid #bbb}
h3{font-size:1.05rem;margin:1.6rem 0 .4rem}
p,li{max-width:48rem}
figure{margin:.8rem 0}
figcaption{font-size:.9rem;color:#404040;margin-top:.3rem}
svg{display:block;max-width:100%;height:auto}
svg text{font:12px system-ui,"DejaVu Sans",sans-serif;fill:#1a1a1a}
svg .dim{fill:#595959}
svg .m{text-anchor:middle}svg .e{text-anchor:end}
rect{fill:#2f5f98}
.grid{stroke:#e0e0e0;stroke-width:1}
.axis{stroke:#595959;stroke-width:1}
.ideal{stroke:#595959;stroke-width:1.5;stroke-dasharray:6 4;fill:none}
polyline{fill:none;stroke-width:2}
.s0{stroke:#2f5f98;fill:#2f5f98}.s1{stroke:#b3261e;fill:#b3261e}.s2{stroke:#2e7d32;fill:#2e7d32}
.s3{stroke:#6a3d9a;fill:#6a3d9a}.s4{stroke:#8a4b00;fill:#8a4b00}.s5{stroke:#00707a;fill:#00707a}
polyline.s0,polyline.s1,polyline.s2,polyline.s3,polyline.s4,polyline.s5{fill:none}
.median{stroke:#b3261e;stroke-width:2}
.ci{stroke:#1a1a1a;stroke-width:2}
.wrong{stroke:#b3261e;stroke-width:2;stroke-dasharray:3 3}
svg text.wrong-label,svg text.median-label{fill:#b3261e}
.pinned{fill:#fff;stroke:#8a4b00;stroke-width:2}
table{border-collapse:collapse;font-size:.85rem;margin:.4rem 0 1.2rem;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:600;padding:.2rem 0 .4rem}
th,td{padding:.15rem .55rem;border-bottom:1px solid #d0d0d0;text-align:left;vertical-align:top;white-space:nowrap}
tbody th,.ranking td:nth-child(7),.set-apart td,.ab td:last-child{white-space:normal;overflow-wrap:anywhere}
tbody th{min-width:6rem}
.spread{min-width:20rem}
thead th{border-bottom:2px solid #595959}
tbody th{font-weight:normal}
.ranking td:nth-child(-n+5),.ranking td:nth-child(8),.over-time td:last-child,.spread td,.stress td,
.wrong-tiles td,.scaling td:nth-child(n+3){text-align:right}
.note{color:#404040}
.problems li{color:#8c1d18}
nav ul{columns:2;padding-left:1.2rem}
@media print{body{max-width:none;padding:0}figure,tr{break-inside:avoid}h2,h3{break-after:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}nav{display:none}}
)";

// Takes a fraction, not a percentage: 0.873 becomes "87.3 %" with the default single decimal.
std::string percent_figure(double fraction, int decimals = 1) {
    return figure_text(100.0 * fraction, decimals) + " %";
}

// A name cut to fit a chart's label column; the table beside the chart has it whole. A file's name
// (which stands for a machine whose runs recorded none) keeps its end, where its name is.
std::string chart_label(const std::string& text) {
    // Made printable before it is measured, so that the width counted and the place of the cut
    // belong to the text that is really shown.
    const std::string shown = printable(text);
    // Only a text that is too wide and holds a slash or a backslash goes on to lose its beginning;
    // the rest are handled by truncated_text.
    if (display_width(shown) <= label_columns || shown.find_first_of("/\\") == std::string::npos) {
        return truncated_text(shown, label_columns);
    }
    std::size_t start = 0;
    // Drops characters from the front until what is left fits 27 columns, the 30 of the label less
    // 3 for the dots put before it. Stepping over one lead byte and then over the continuation
    // bytes (those of the form 10xxxxxx) keeps the cut from falling inside a UTF-8 character.
    while (start < shown.size() && display_width(std::string_view(shown).substr(start)) > label_columns - 3) {
        ++start;
        while (start < shown.size() && (static_cast<unsigned char>(shown[start]) & 0xC0) == 0x80) ++start;
    }
    return "..." + shown.substr(start);
}

// "2026-12-01 10:15" of "2026-12-01T10:15:00": minutes tell runs apart well enough to read.
std::string shown_date(std::string date) {
    // Only a text of exactly 19 characters with a T at index 10 is reshaped; substr(11, 5) takes
    // the hours and minutes and leaves the seconds out. Other texts, an empty one included, come
    // back unchanged, so a date in another form is still shown as it was recorded.
    if (date.size() == 19 && date[10] == 'T') date = date.substr(0, 10) + " " + date.substr(11, 5);
    return date;
}

// The page under construction, and the ids that make its charts' names unique.
class Page {
public:
    // The sections written so far. Section functions append to it directly between open_section
    // and close_section; the head, the contents and the embedded values are put around it by
    // report_page.
    std::string html;

    // One counter serves all kinds, so numbers run on across them: the first section may be s1,
    // its chart c2 and the next section s3. Building a part of the page with a second Page would
    // start at 1 again and repeat ids.
    std::string next_id(const char* kind) { return kind + std::to_string(++ids_); }

    // A section with its heading, listed in the contents.
    void open_section(const std::string& title) {
        // The same id goes on the heading, into the section's aria-labelledby and into the
        // contents, which is what makes a link in the contents land on this heading. The title is
        // kept as plain text in contents_ and escaped at each place where it is written.
        const std::string id = next_id("s");
        contents_.push_back({id, title});
        html += "<section aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">" + html_text(title) + "</h2>\n";
    }
    // Has to follow each open_section before the next one, or the next section would be nested
    // inside this one.
    void close_section() { html += "</section>\n"; }

    // Lists the sections opened up to the moment of the call, in that order; a section opened
    // later would be on the page but not in the list.
    std::string contents() const {
        std::string nav = "<nav aria-label=\"Contents\"><ul>\n";
        for (const auto& [id, title] : contents_)
            nav += "<li><a href=\"#" + id + "\">" + html_text(title) + "</a></li>\n";
        return nav + "</ul></nav>\n";
    }

private:
    int ids_ = 0;
    std::vector<std::pair<std::string, std::string>> contents_;
};

// A table whose every cell is escaped here: header cells are column headers, and the cell at
// `row_header` in each row is that row's header.
class Table {
public:
    // `row_header` counts from 0; -1 makes a table without row headers, because no cell has that
    // index. The class name is written unescaped and so has to be a literal of this code, whereas
    // the caption and the header cells are escaped and may hold text from the files.
    Table(const std::string& css_class, const std::string& caption, const std::vector<std::string>& header,
          int row_header)
        : row_header_(row_header) {
        html_ = "<table class=\"" + css_class + "\"><caption>" + html_text(caption) + "</caption>\n<thead><tr>";
        for (const std::string& cell : header) html_ += "<th scope=\"col\">" + html_text(cell) + "</th>";
        html_ += "</tr></thead>\n<tbody>\n";
    }

    // End tags of cells and rows are left out where HTML implies them: a thousand rows stay small.
    void row(const std::vector<std::string>& cells) {
        // The number of cells is not compared with the header's, so a caller that adds a column
        // has to add it in both places and at the same position.
        html_ += "<tr>";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The index is cast to int because row_header_ may be -1, which would turn into a huge
            // number in an unsigned comparison.
            html_ += static_cast<int>(i) == row_header_ ? "<th scope=\"row\">" : "<td>";
            html_ += html_text(cells[i]);
        }
        html_ += "\n";
    }

    // Rows that share the header of the first column (a machine's runs): the header spans them.
    void rows_under(const std::string& header, const std::vector<std::vector<std::string>>& rows) {
        // Each entry of `rows` holds one cell fewer than the header, since the spanning cell fills
        // the first column. With three rows the first writes a header cell with rowspan 3 and the
        // other two start at the second column. The header is the first column here whatever
        // row_header_ says, and an empty `rows` writes nothing.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            html_ += "<tr>";
            if (r == 0) {
                html_ += "<th scope=\"row\"";
                if (rows.size() > 1) html_ += " rowspan=\"" + std::to_string(rows.size()) + "\"";
                html_ += ">" + html_text(header);
            }
            for (const std::string& cell : rows[r]) html_ += "<td>" + html_text(cell);
            html_ += "\n";
        }
    }

    // Moves the text out of the table, so it is called once, after the last row.
    std::string finish() { return std::move(html_) + "</tbody></table>\n"; }

private:
    int row_header_;
    std::string html_;
};

// `svg` goes in as markup and so has to be a chart's finished output; `caption` is plain text and
// is escaped here, so a caller must not escape it first.
std::string figure(const std::string& svg, const std::string& caption) {
    return "<figure>\n" + svg + "\n<figcaption>" + html_text(caption) + "</figcaption>\n</figure>\n";
}

// Vertical grid lines with their labels along the top of a chart.
void top_axis(SvgChart& chart, const LinearScale& x, const std::vector<double>& ticks, double top, double bottom,
              const std::string& unit) {
    // Ticks are in the units of the scale's own range, and their labels have no decimals, so they
    // should be whole numbers. The unit follows the figure directly: a caller that wants a space
    // passes it, as in " %".
    for (double tick : ticks) {
        chart.line(x(tick), top, x(tick), bottom, "grid");
        chart.text(x(tick), top - 5, figure_text(tick, 0) + unit, "dim", Anchor::middle);
    }
}

// Horizontal grid lines with their labels at the left of a chart's panel.
void left_axis(SvgChart& chart, const LinearScale& y, const std::vector<double>& ticks, double left, double right,
               int decimals) {
    for (double tick : ticks) {
        chart.line(left, y(tick), right, y(tick), "grid");
        // SVG places text by its baseline; moving it 4 down brings the middle of a 12 px label
        // about level with its grid line.
        chart.text(left - 6, y(tick) + 4, figure_text(tick, decimals), "dim", Anchor::end);
    }
}

// As many decimals as tell the ticks apart: a step of 0.002 needs three.
int decimals_for(const std::vector<double>& ticks) {
    // A single tick has no step to measure, and there is nothing to tell it apart from.
    if (ticks.size() < 2) return 0;
    const double step = ticks[1] - ticks[0];
    // For a step of 0.002, -log10 is 2.7, rounded up to 3. A step of 0.1 should give exactly 1,
    // and subtracting 1e-9 keeps a tiny rounding error from pushing it to 2. A step of 20 gives
    // -1, which the clamp raises to 0. Ticks are taken to be ascending and evenly spaced, so the
    // first step stands for all.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

// ---- The ranking of one version and run type: a bar per machine, relative to the best.

// The ranked runs of one machine, summed up as `compare` sums up a fleet's machines: a machine is its
// name with its processor and thread count, its figure the median of its scores.
struct RankedMachine {
    std::string machine, cpu;
    std::int32_t threads = 0;
    std::int32_t runs = 0;
    // The same figure as statistics.median, kept at hand as the key for sorting and ranking.
    double median = 0.0;
    RunStatistics statistics;  // of its scores: how sure the median is
    std::string latest_date;   // of its latest run
    EnvironmentFlags flags;   // what any of its runs recorded
    std::int32_t rank = 0;    // equal medians share a rank: 1, 2, 2, 4
    double relative = 0.0;    // its median / the best machine's
};

// Groups the runs, sums up each group, sorts by median and only then fills in `rank` and
// `relative`, both of which depend on the sorted order. The result is best first, which
// ranking_chart relies on when it takes the first and last machine as the best and the lowest.
std::vector<RankedMachine> ranked_machines(const std::vector<RankedRun>& ranking) {
    // The pointers refer to runs inside `ranking`, which stays put for the whole call, so no run
    // is copied. The order of the key is what the stable sort below leaves among equal medians:
    // name, then processor, then threads.
    std::map<std::tuple<std::string, std::string, std::int32_t>, std::vector<const FoundRun*>> by_machine;
    for (const RankedRun& r : ranking)
        by_machine[{machine_of(r.run), r.run.result.system.cpu_name, r.run.result.threads}].push_back(&r.run);
    // A date that cannot be read counts as a billion days before 1970, so a readable date beats
    // it. Where no run of a machine has a readable date, the first run stays the latest and its
    // date is shown as recorded.
    const auto days = [](const FoundRun* run) { return date_in_days(run->result.date).value_or(-1e9); };
    std::vector<RankedMachine> machines;
    for (const auto& [key, runs] : by_machine) {
        RankedMachine m;
        std::tie(m.machine, m.cpu, m.threads) = key;
        m.runs = static_cast<std::int32_t>(runs.size());
        std::vector<double> scores;
        const FoundRun* latest = runs.front();
        for (const FoundRun* run : runs) {
            // The score is read without a test, so the runs in a ranking have to carry one.
            scores.push_back(*run->result.score);
            // Strictly later: of two runs with the same date, the one met first is kept.
            if (days(run) > days(latest)) latest = run;
            m.flags |= environment_flags(*run);
        }
        m.statistics = run_statistics(scores);
        m.median = m.statistics.median;
        m.latest_date = shown_date(latest->result.date);
        machines.push_back(std::move(m));
    }
    // Machines of equal medians stay in the order of their names.
    std::stable_sort(machines.begin(), machines.end(),
                     [](const RankedMachine& a, const RankedMachine& b) { return a.median > b.median; });
    // Collected after the sort, so that ranks[i] belongs to machines[i].
    std::vector<double> medians;
    for (const RankedMachine& m : machines) medians.push_back(m.median);
    const std::vector<std::int32_t> ranks = competition_ranks(medians);
    for (std::size_t i = 0; i < machines.size(); ++i) {
        machines[i].rank = ranks[i];
        // The first machine is the best after the sort, so it gets exactly 1 and the others at
        // most 1 as long as scores are above zero: a median of 600 against a best of 800 gives
        // 0.75. The bars of the chart depend on this to end within the axis.
        machines[i].relative = machines[i].median / machines.front().median;
    }
    return machines;
}

// A median of scores: whole, or halfway between two.
std::string median_text(double median) {
    // One decimal is enough because scores are whole: the middle of 1200 and 1201 is 1200.5.
    return figure_text(median, median == std::trunc(median) ? 0 : 1);
}

std::string runs_text(std::int32_t runs) {
    return std::to_string(runs) + (runs == 1 ? " run" : " runs");
}

// How sure a median is, for a table's cell (see interval_cell).
std::string certainty_cell(const RunStatistics& s, int decimals, const std::string& unit) {
    // interval_cell decides what the cell says; this only supplies how each value in it is
    // written. The unit is attached without a space.
    return interval_cell(s, [&](double value) { return figure_text(value, decimals) + unit; });
}

std::string ranking_chart(Page& page, const std::string& title, const std::vector<RankedMachine>& machines) {
    // Names end at 224 and bars start at 232. The longest bar ends at 572, which leaves 228 of the
    // chart's 800 for the figures written after it. Widening the bars takes that room from the
    // label, which may carry a run count and flags.
    constexpr double label_right = 224, bar_left = 232, bar_width = 340, row = 20, top = 24;
    // The chart grows with the fleet: ten machines make 24 + 10 * 20 + 6 = 230.
    const double height = top + row * static_cast<double>(machines.size()) + 6;
    // Needs at least one machine; report_page does not call for a section when the ranking is
    // empty.
    const RankedMachine &best = machines.front(), &last = machines.back();
    const std::string description =
        std::to_string(machines.size()) + (machines.size() == 1 ? " machine" : " machines") +
        ", each a bar as long as the median of its scores relative to the best. Best: " + best.machine + ", " +
        median_text(best.median) + " (" + runs_text(best.runs) + "). Lowest: " + last.machine + ", " +
        median_text(last.median) + " (" + runs_text(last.runs) + "), " + percent_figure(last.relative) +
        " of the best.";
    SvgChart chart(page.next_id("c"), chart_width, height, title, description);
    // Maps `relative`, from 0 to 1, onto the bars. The axis below uses a second scale of 0 to 100
    // over the same stretch, so that its ticks read as percentages while the bars use the fraction
    // directly.
    const LinearScale x{0.0, 1.0, bar_left, bar_left + bar_width};
    top_axis(chart, LinearScale{0.0, 100.0, bar_left, bar_left + bar_width}, {0, 25, 50, 75, 100}, top - 4, height - 4,
             " %");
    // The names in a column of their own; each bar with its figures at its end in another.
    chart.open_group(label_right, Anchor::end);
    for (std::size_t i = 0; i < machines.size(); ++i) {
        // The baseline is 14 down in a row 20 high, the same as for the figures after the bar, so
        // that a name and its figures stand on one line.
        chart.text(0, top + row * static_cast<double>(i) + 14, chart_label(machines[i].machine), "");
    }
    chart.close_group();
    // Positions inside this group count from bar_left: a bar starts at 0, and bar_left is taken
    // off the scale's result to give its length.
    chart.open_group(bar_left);
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const RankedMachine& m = machines[i];
        // Whole pixels: crisp ends, and shorter numbers for a long chart.
        const double y = top + row * static_cast<double>(i), length = std::round(x(m.relative) - bar_left);
        // A bar 14 high, placed 3 down, leaves 3 free below it in its row of 20.
        chart.rect(0, y + 3, length, 14, "");
        std::string label = median_text(m.median);
        // The figure after a bar is left bare for a single undisturbed run; the count and the
        // flags are added only where they say something.
        if (m.runs > 1) label += " \u00b7 " + runs_text(m.runs);
        if (m.flags.any()) label += " \u00b7 " + environment_flags_text(m.flags);
        chart.text(length + 5, y + 14, label, "");
    }
    chart.close_group();
    return chart.finish();
}

// Used both in the caption of a ranking and in the titles of the groups, so that a processor
// without a name reads the same in both.
std::string processor_text(const std::string& cpu, std::int32_t threads) {
    return "processor: " + (cpu.empty() ? std::string("not recorded") : cpu) + "; threads: " + std::to_string(threads);
}

// The table of the machines. A column that every machine shares (the processor and thread count of a
// uniform fleet, the flags of an undisturbed one) is said once in the caption or left out: a fleet of
// hundreds of machines keeps a short table.
std::string ranking_table(const std::string& title, const std::vector<RankedMachine>& machines) {
    const RankedMachine& first = machines.front();
    // Comparing each machine with the first is enough to know that all are alike. Processor and
    // thread count are tested together, so a difference in either brings both columns back.
    const bool one_processor = std::all_of(machines.begin(), machines.end(), [&](const RankedMachine& m) {
        return m.cpu == first.cpu && m.threads == first.threads;
    });
    const bool flags =
        std::any_of(machines.begin(), machines.end(), [](const RankedMachine& m) { return m.flags.any(); });
    std::vector<std::string> header = {"Rank", "Machine",    "Median score",     "Relative",
                                       "Runs", "Latest run", "95 % CI of median"};
    // These optional columns are appended in the same order as their cells in the loop below. Both
    // places test the same two conditions, which is what keeps header and rows the same length.
    if (!one_processor) header.insert(header.end(), {"Processor", "Threads"});
    if (flags) header.push_back("Environment");
    const std::string caption =
        title + ": every machine" + (one_processor ? " (" + processor_text(first.cpu, first.threads) + ")" : "");
    Table table("ranking", caption, header, 1);
    for (const RankedMachine& m : machines) {
        std::vector<std::string> cells = {std::to_string(m.rank),
                                          m.machine,
                                          median_text(m.median),
                                          percent_figure(m.relative),
                                          std::to_string(m.runs),
                                          m.latest_date,
                                          certainty_cell(m.statistics, 0, "")};
        if (!one_processor) cells.insert(cells.end(), {m.cpu, std::to_string(m.threads)});
        if (flags) cells.push_back(environment_flags_text(m.flags));
        table.row(cells);
    }
    return table.finish();
}

// Takes a ranking with at least one run, since the chart and the table both read the first
// machine.
void ranking_section(Page& page, const std::string& version, RunType type, const std::vector<RankedRun>& ranking) {
    const std::string title = std::string(title_name(type)) + " ranking, version " + version;
    const std::vector<RankedMachine> machines = ranked_machines(ranking);
    page.open_section(title);
    page.html += figure(ranking_chart(page, title, machines),
                        "Each bar is one machine, as long as the median score of its verified runs of the standard "
                        "benchmark relative to the best machine's, with the number of runs where there were more "
                        "than one; the machine is named at its left. The table below gives the same figures with "
                        "how sure each median is (a 95 % confidence interval from " +
                            std::to_string(least_runs_for_median_interval) +
                            " runs on, the range of fewer), the scores over time each run of a machine that has more "
                            "than one.");
    // Gathers the flags that appear on some machine, so that the legend explains those and no
    // others; with none set the legend is empty and the note is left out.
    EnvironmentFlags shown;
    for (const RankedMachine& m : machines) shown |= m.flags;
    if (const std::string legend = environment_flags_legend(shown); !legend.empty()) {
        page.html +=
            "<p class=\"note\">" + html_text(legend + ". A machine is flagged when any of its runs was.") + "</p>\n";
    }
    page.html += ranking_table(title, machines);
    page.close_section();
}

// ---- Scores over time, for each machine with more than one ranked run of a version and type.

struct MachineTimeline {
    std::string machine;
    std::vector<Point> points;  // days, score; by date
    // The shown text of each point's date, index for index with `points`; the table takes it from
    // here, while the chart places points by their days.
    std::vector<std::string> dates;
};

// A machine is its name alone here, unlike in ranked_machines: runs with different processors or
// thread counts share a line if machine_of gives them the same name.
std::vector<MachineTimeline> timelines_of(const std::vector<RankedRun>& ranking) {
    std::map<std::string, std::vector<const FoundRun*>> by_machine;
    for (const RankedRun& r : ranking) {
        // A run whose date cannot be read has no place on a time axis and is left out, though it
        // still counts in the ranking. This test is also what allows the sort and the loop below
        // to use the date without asking again.
        if (date_in_days(r.run.result.date)) by_machine[machine_of(r.run)].push_back(&r.run);
    }
    std::vector<MachineTimeline> timelines;
    for (auto& [machine, runs] : by_machine) {
        // One dated run makes no line. From here on each timeline has at least two points, which
        // the chart and timelines_drawn count on when they read the first and the last.
        if (runs.size() < 2) continue;
        // Stable, so runs dated the same second keep the order they had in the ranking.
        std::stable_sort(runs.begin(), runs.end(), [](const FoundRun* a, const FoundRun* b) {
            return *date_in_days(a->result.date) < *date_in_days(b->result.date);
        });
        MachineTimeline timeline{machine, {}, {}};
        for (const FoundRun* run : runs) {
            timeline.points.push_back({*date_in_days(run->result.date), static_cast<double>(*run->result.score)});
            timeline.dates.push_back(shown_date(run->result.date));
        }
        timelines.push_back(std::move(timeline));
    }
    return timelines;
}

// The way back from date_in_days to text. With the time it gives month, day, hours and minutes, as
// in "12-01 10:15", without the year; otherwise the whole date.
std::string day_text(double days, bool with_time) {
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const long long z = static_cast<long long>(std::floor(days)) + 719468;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Division in C++ cuts
    // towards zero, so 146096 is taken off a negative day count first to make it round down.
    // Adding 719468 above moved day 0 to 1 March of year 0, which puts a leap day at the end of
    // its year.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The year within the era, 0 to 399. Leap days are taken out of the count first, so that
    // dividing by a plain 365 does not run ahead of the calendar.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // The day of a year that starts on 1 March, from 0 to 365.
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0, using that five months from March on have 153 days. Traced
    // for day 0: z is 719468, era 4, doe 135080, yoe 369 and doy 306; mp is then 10, day 1 and
    // month 1, and the year 369 + 1600 + 1 = 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began in the calendar year before,
    // hence the 1 added.
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    if (with_time) {
        // Rounded, not cut, because a time is seldom an exact fraction in binary: 10:15 is stored
        // as about 0.427083 days, and a product just under 615 would otherwise read 10:14. The
        // remainder turns 1440 minutes into 0, so that 24:00 is not shown.
        const int minutes = static_cast<int>(std::lround((days - std::floor(days)) * 24 * 60)) % (24 * 60);
        std::snprintf(text, sizeof text, "%02lld-%02lld %02d:%02d", month, day, minutes / 60, minutes % 60);
    } else {
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
    }
    return text;
}

// The lines a chart draws. Each has a colour of its own, its name beside it: a fleet's machines are
// too many for that, so the chart draws those whose latest score differs most from their first, where
// something changed, and leaves the rest to the table.
std::vector<MachineTimeline> timelines_drawn(std::vector<MachineTimeline> timelines) {
    // Up to six timelines are returned as they came, in the order of their names.
    if (timelines.size() <= series_classes) return timelines;
    const auto change = [](const MachineTimeline& t) {
        // Compares only the first and the last score, and counts a fall like a rise: from 1000 to
        // 900 and from 1000 to 1100 are both a change of 0.1. A dip in between that recovered does
        // not count.
        return std::abs(t.points.back().second / t.points.front().second - 1.0);
    };
    std::stable_sort(timelines.begin(), timelines.end(),
                     [&](const MachineTimeline& a, const MachineTimeline& b) { return change(a) > change(b); });
    timelines.resize(series_classes);
    // Puts the chosen lines back in the order of their names, so that colours are handed out in
    // the order the table lists the machines and not by the size of the change.
    std::sort(timelines.begin(), timelines.end(),
              [](const MachineTimeline& a, const MachineTimeline& b) { return a.machine < b.machine; });
    return timelines;
}

// `timelines` are those drawn of `machines` with more than one run.
std::string over_time_chart(Page& page, const std::string& title, const std::vector<MachineTimeline>& timelines,
                            std::size_t machines) {
    // The 170 kept free at the right is for the machines' names, which are written after the last
    // point of each line.
    constexpr double left = 64, right = chart_width - 170, top = 14, bottom = 262, height = 296;
    // Starts the ranges from a real point instead of zero, so there must be at least one timeline
    // with a point; over_time_section returns early otherwise.
    double first = timelines[0].points[0].first, last = first, low = timelines[0].points[0].second, high = low;
    for (const MachineTimeline& t : timelines) {
        for (const auto& [day, score] : t.points) {
            first = std::min(first, day), last = std::max(last, day);
            low = std::min(low, score), high = std::max(high, score);
        }
    }
    // A tenth of the range, but at least 2 % of the highest score, so that equal scores still give
    // the scale some height: with all at 1000 the pad is 20 and the axis runs from 980 to 1020.
    const double pad = std::max((high - low) * 0.1, high * 0.02);
    low = std::max(0.0, low - pad), high += pad;
    // `machines` counts the timelines before the choice was made, so a difference from the number
    // given means that some were left out, and the description says so.
    const std::string drawn = timelines.size() == machines
                                  ? std::to_string(machines) + (machines == 1 ? " machine" : " machines")
                                  : "the " + std::to_string(timelines.size()) + " machines of " +
                                        std::to_string(machines) + " whose latest score differs most from their first";
    const std::string description = "Scores from " + day_text(first, false) + " to " + day_text(last, false) + " of " +
                                    drawn + ", a line per machine.";
    SvgChart chart(page.next_id("c"), chart_width, height, title, description);
    // The vertical scale is given its bottom before its top because y grows downwards in SVG; the
    // low score thus lands at 262 and the high one at 14.
    const LinearScale x{first, last, left, right}, y{low, high, bottom, top};
    const std::vector<double> score_ticks = round_ticks(low, high, 5);
    left_axis(chart, y, score_ticks, left, right, decimals_for(score_ticks));
    // Below three days several ticks can fall on one day, where a date alone would print the same
    // label twice; the time is shown in its place.
    const bool short_span = last - first < 3.0;
    for (double tick : round_ticks(first, last, 5)) {
        chart.line(x(tick), top, x(tick), bottom, "grid");
        chart.text(x(tick), bottom + 18, day_text(tick, short_span), "dim", Anchor::middle);
    }
    chart.line(left, bottom, right, bottom, "axis");
    // The height comes first in the pair so that sorting orders the labels from top to bottom; the
    // index finds the line, and its colour, again afterwards.
    std::vector<std::pair<double, std::size_t>> labels;  // height, line
    for (std::size_t i = 0; i < timelines.size(); ++i) {
        const std::string css = "s" + std::to_string(i % series_classes);
        std::vector<Point> drawn;
        for (const auto& [day, score] : timelines[i].points) drawn.push_back({x(day), y(score)});
        chart.polyline(drawn, css);
        for (const Point& p : drawn) chart.circle(p.first, p.second, 3, css);
        labels.push_back({drawn.back().second + 4, i});
    }
    // Each line's name beside its latest point, moved down where it would cover the one above.
    std::sort(labels.begin(), labels.end());
    // The highest place still free for a label. Each label takes 13, a little more than its 12 px
    // type: latest points at heights 100 and 105 ask for labels at 104 and 109, and the second is
    // moved to 117.
    double free_from = 0.0;
    for (auto [label_y, i] : labels) {
        // Too many lines to name apart: the rest stay beside their points, however they overlap.
        if (free_from + 13 < height) label_y = std::max(label_y, free_from);
        free_from = label_y + 13;
        const std::string css = "s" + std::to_string(i % series_classes);
        chart.text(x(timelines[i].points.back().first) + 6, label_y, chart_label(timelines[i].machine), css);
    }
    return chart.finish();
}

void over_time_section(Page& page, const std::string& version, RunType type, const std::vector<RankedRun>& ranking) {
    // An empty ranking gives no timelines, so report_page can call this for each version and type
    // without testing first.
    const std::vector<MachineTimeline> timelines = timelines_of(ranking);
    if (timelines.empty()) return;
    const std::string title = std::string(title_name(type)) + " scores over time, version " + version;
    page.open_section(title);
    const std::vector<MachineTimeline> drawn = timelines_drawn(timelines);
    const std::string lines = drawn.size() == timelines.size()
                                  ? "A line for each machine with more than one ranked run"
                                  : "A line for each of the " + std::to_string(drawn.size()) +
                                        " machines whose latest score differs most from their first, of the " +
                                        std::to_string(timelines.size()) + " with more than one ranked run";
    page.html += figure(over_time_chart(page, title, drawn, timelines.size()),
                        lines +
                            ", its name at its latest run; the scale of scores does not start at zero. The "
                            "table below gives every point of every machine.");
    // Filled from `timelines`, not from `drawn`, so that machines left out of the chart still have
    // their figures on the page.
    Table table("over-time", title + ": every point", {"Machine", "Date", "Score"}, 0);
    for (const MachineTimeline& t : timelines) {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i < t.points.size(); ++i)
            rows.push_back({t.dates[i], figure_text(t.points[i].second, 0)});
        table.rows_under(t.machine, rows);
    }
    page.html += table.finish();
    page.close_section();
}

// ---- Runs set apart.

void set_apart_section(Page& page, const std::string& title, const std::vector<FoundRun>& runs,
                       std::string FoundRun::*reason, const std::string& why_all) {
    // `reason` names the member of FoundRun that holds why a run is listed here; nullptr stands
    // for a missing version, which is then the same text in each row. `why_all` is an explanation
    // that holds for the whole table, and an empty one leaves the note out.
    if (runs.empty()) return;
    page.open_section(title);
    if (!why_all.empty()) page.html += "<p class=\"note\">" + html_text(why_all) + "</p>\n";
    Table table("set-apart", title,
                {"Type", "Score", "Machine", "Processor", "Threads", "Date", "Version", "Why", "Source"}, 2);
    for (const FoundRun& r : runs) {
        // A run that was set apart may have no score or no version, so both are tested here,
        // unlike in the rankings. The cells follow the nine headers above, with the machine at
        // index 2 as the row's header.
        table.row({stored_name(r.result.type), r.result.score ? std::to_string(*r.result.score) : "-", machine_of(r),
                   r.result.system.cpu_name, std::to_string(r.result.threads), shown_date(r.result.date),
                   r.result.version.empty() ? "-" : r.result.version, reason ? r.*reason : "version not recorded",
                   r.source});
    }
    page.html += table.finish();
    page.close_section();
}

// ---- What deserves a look, and the groups of machines that should score alike, as compare finds them.

// The fleet's findings without a baseline: the groups where machines share a processor and thread
// count, and the runs whose image was wrong.
FleetFindings fleet_of(const Comparison& comparison) {
    FleetFindings fleet;
    fleet.groups = machine_groups(comparison);
    // Works on the groups found just above, so the order matters. When it is false groups_section
    // writes nothing, but the groups stay in the findings that look_at_section goes through.
    fleet.show_groups = machines_share_hardware(fleet.groups);
    fleet.wrong_images = wrong_images(comparison);
    return fleet;
}

void look_at_section(Page& page, const FleetFindings& fleet) {
    // The rows keep the order machines_to_look_at returns, which the note below describes to the
    // reader; sorting them here would make that note untrue.
    const std::vector<LookAt> look = machines_to_look_at(fleet);
    if (look.empty()) return;
    page.open_section("Look at these machines");
    page.html +=
        "<p class=\"note\">A wrong image first: that machine or its build computes wrong results, and no "
        "score of it can be trusted; then the machines slow for their group.</p>\n";
    Table table("set-apart", "Look at these machines",
                {"Machine", "Type", "Version", "Processor", "Threads", "Median", "Why"}, 0);
    for (const LookAt& l : look) {
        // An entry need not have a type, a version, a processor, a thread count or a median; what
        // is missing, or a thread count of 0, is shown as a dash.
        table.row({l.machine, l.type ? stored_name(*l.type) : "-", l.version.empty() ? "-" : l.version,
                   l.cpu.empty() ? "-" : l.cpu, l.threads > 0 ? std::to_string(l.threads) : "-",
                   l.median ? median_text(*l.median) : "-", l.why});
    }
    page.html += table.finish();
    page.close_section();
}

void groups_section(Page& page, const FleetFindings& fleet) {
    if (!fleet.show_groups) return;
    page.open_section("Machines that should score alike");
    page.html +=
        "<p class=\"note\">Machines with the same processor and thread count, each by the median of its "
        "runs; a machine below its group's median by more than the group's noise (the larger of 5 % and "
        "three median absolute deviations of the machines' medians) is slow for its group. A group needs "
        "three machines to single one out.</p>\n";
    for (const MachineGroup& g : fleet.groups) {
        // A machine alone in its group has nothing to be compared with, so it gets no table here.
        if (g.machines.size() < 2) continue;
        // The noise is kept in the unit of the scores and shown relative to the group's median: 50
        // on a median of 1000 reads "5.0 %".
        const std::string title = std::string(title_name(g.type)) + ", version " + g.version + ": " +
                                  processor_text(g.cpu, g.threads) + "; group median " + median_text(g.spread.median) +
                                  ", noise " + percent_figure(g.spread.noise / g.spread.median);
        Table table("set-apart", title, {"Machine", "Runs", "Median", "95 % CI of median", "Against group", "Note"}, 0);
        for (const MachineInGroup& m : g.machines) {
            // `against_group` is a signed fraction, and the format keeps its sign: -0.083 is shown
            // as "-8.3 %".
            table.row({m.machine, std::to_string(m.statistics.count), median_text(m.median()),
                       certainty_cell(m.statistics, 0, ""), number_text(100.0 * m.against_group, "%+.1f %%"),
                       m.slow ? slow_text(m) : ""});
        }
        page.html += table.finish();
    }
    page.close_section();
}

// ---- A --repeat series: each run a point, the median marked.

std::string spread_chart(Page& page, const std::string& title, const RepeatSeries& s, const RunStatistics& stats) {
    constexpr double left = 40, right = chart_width - 40, axis = 70, height = 100;
    // A tenth of the range, but at least 0.5 % of the median, so that identical runs do not shrink
    // the scale to a point: with all scores at 2000 the pad is 10 and the axis runs from 1990 to
    // 2010.
    const double pad = std::max((stats.maximum - stats.minimum) * 0.1, stats.median * 0.005);
    const LinearScale x{stats.minimum - pad, stats.maximum + pad, left, right};
    // Scores are whole numbers without a unit; times get two decimals and seconds. The series is
    // judged by one of the two, and the chart, its description and the table follow the same test.
    const int decimals = judged_by_score(s.runs) ? 0 : 2;
    const std::string unit = judged_by_score(s.runs) ? "" : " s";
    const std::string description = std::to_string(judged_values(s.runs).size()) + " runs from " +
                                    figure_text(stats.minimum, decimals) + unit + " to " +
                                    figure_text(stats.maximum, decimals) + unit + ", median " +
                                    figure_text(stats.median, decimals) + unit + ".";
    SvgChart chart(page.next_id("c"), chart_width, height, title, description);
    const std::vector<double> ticks = round_ticks(stats.minimum - pad, stats.maximum + pad, 6);
    for (double tick : ticks) {
        chart.line(x(tick), 22, x(tick), axis, "grid");
        chart.text(x(tick), axis + 18, figure_text(tick, decimals_for(ticks)) + unit, "dim", Anchor::middle);
    }
    chart.line(left, axis, right, axis, "axis");
    // With too few runs there is no interval, and the chart then has no bracket; the caption in
    // repeat_section tests the same member before it mentions one.
    if (stats.median_interval) {
        // The median's 95 % interval, as a bracket under the points.
        const double low = x(stats.median_interval->lower), high = x(stats.median_interval->upper);
        chart.line(low, 60, high, 60, "ci");
        chart.line(low, 55, low, 65, "ci");
        chart.line(high, 55, high, 65, "ci");
    }
    chart.line(x(stats.median), 20, x(stats.median), axis, "median");
    chart.text(x(stats.median), 14, "median " + figure_text(stats.median, decimals) + unit, "median-label",
               Anchor::middle);
    // The points share one height, so equal values lie on top of each other and look like one; the
    // description and the table still give the number of runs. Drawn last, they cover the median
    // line where they meet it.
    for (double value : judged_values(s.runs)) chart.circle(x(value), 46, 6, "s0");
    return chart.finish();
}

void repeat_section(Page& page, const std::vector<RepeatSeries>& all_series) {
    if (all_series.empty()) return;
    page.open_section("Repeated runs");
    for (const RepeatSeries& s : all_series) {
        const RunStatistics stats = run_statistics(judged_values(s.runs));
        const int decimals = judged_by_score(s.runs) ? 0 : 2;
        const std::string what = judged_by_score(s.runs) ? "scores" : "times";
        // What the runs rendered, where it was not the standard benchmark that their scores say it was.
        const std::string work = !judged_by_score(s.runs) && !s.work.empty() ? " of " + s.work : "";
        // Where no run came before the summary in its file the machine is unknown, and the place
        // of the summary names the series. The version and the mark for a cancelled series are
        // added only where they apply.
        const std::string title =
            std::string(title_name(s.runs.type)) + " " + what + " of " + (s.machine.empty() ? s.source : s.machine) +
            ", " + std::to_string(judged_values(s.runs).size()) + " runs" + work +
            (s.version.empty() ? "" : ", version " + s.version) + (s.cancelled ? " (cancelled)" : "");
        page.html += "<h3>" + html_text(title) + "</h3>\n";
        page.html +=
            figure(spread_chart(page, title, s, stats),
                   "Each run is a point; the red line is the median" +
                       std::string(stats.median_interval ? ", the bracket under the points its 95 % interval" : "") +
                       ". Spread: " + percent_text(stats.relative_mad) + " (median absolute deviation), " +
                       percent_text(stats.relative_range) + " (maximum - minimum)" +
                       (stats.relative_range > spread_warning_limit
                            ? ", more than 3 %: something besides the processor changed between the runs. "
                            : ". ") +
                       detectable_change_text(stats, value_resolution(s.runs)));
        Table table("spread", title, {"Run", judged_by_score(s.runs) ? "Score" : "Time (s)"}, 0);
        for (std::size_t i = 0; i < judged_values(s.runs).size(); ++i) {
            table.row({std::to_string(i + 1), figure_text(judged_values(s.runs)[i], decimals)});
        }
        table.row({"Median", figure_text(stats.median, decimals)});
        // interval_or_range gives the interval where there is one and the lowest and highest value
        // otherwise. The label asks for the same median_interval, so that a plain range is not
        // presented as a confidence interval.
        table.row({stats.median_interval
                       ? "95 % CI of median"
                       : "Range (a 95 % CI needs " + std::to_string(least_runs_for_median_interval) + " runs)",
                   figure_text(interval_or_range(stats).lower, decimals) + " to " +
                       figure_text(interval_or_range(stats).upper, decimals)});
        page.html += table.finish();
    }
    page.close_section();
}

// ---- Two sets compared: each set's runs as points, its median and how sure it is marked.

std::string ab_chart(Page& page, const std::string& title, const AbRow& row) {
    // The 110 at the left is for the name and run count of each set, written beside its points.
    constexpr double left = 110, right = chart_width - 30, axis = 140, height = 196;
    const SetComparison& c = row.comparison;
    // One scale covers both sets, so that a point of set A and one of set B at the same place have
    // the same value.
    double low = std::min(c.a.minimum, c.b.minimum), high = std::max(c.a.maximum, c.b.maximum);
    // At least 0.5 % of the larger median, so that the scale keeps some width even when all runs
    // of both sets are equal.
    const double pad = std::max((high - low) * 0.08, std::max(c.a.median, c.b.median) * 0.005);
    low -= pad;
    high += pad;
    const LinearScale x{low, high, left, right};
    const std::string description = "Set A: " + std::to_string(c.a.count) + " runs, median " +
                                    measured_value_text(c.a.median, c.by) + ". Set B: " + std::to_string(c.b.count) +
                                    " runs, median " + measured_value_text(c.b.median, c.by) + ". " + verdict_text(c) +
                                    ".";
    SvgChart chart(page.next_id("c"), chart_width, height, title, description);
    const std::vector<double> ticks = round_ticks(low, high, 6);
    for (double tick : ticks) {
        chart.line(x(tick), 20, x(tick), axis, "grid");
        chart.text(x(tick), axis + 18, figure_text(tick, decimals_for(ticks)) + (c.by == MeasuredBy::score ? "" : " s"),
                   "dim", Anchor::middle);
    }
    chart.line(left, axis, right, axis, "axis");
    // Says which direction is better, because it turns round with the measure: a high score is
    // good, a high time is not.
    chart.text((left + right) / 2, axis + 40,
               c.by == MeasuredBy::score ? "Score (higher is faster)" : "Time in seconds (lower is faster)", "dim",
               Anchor::middle);
    // `y` is the height of a set's points. Its bracket is drawn 16 lower, at 64 for A and 120 for
    // B, with ends 5 up and down, so that both sets stay clear of each other and of the axis at
    // 140.
    const struct {
        const char* name;
        const std::vector<AbRun>* runs;
        const RunStatistics* statistics;
        double y;
        const char* mark;
    } sets[] = {{"A", &row.a, &c.a, 48, "s0"}, {"B", &row.b, &c.b, 104, "s1"}};
    for (const auto& set : sets) {
        chart.text(left - 12, set.y + 4, std::string("Set ") + set.name + ", " + runs_text(set.statistics->count), "",
                   Anchor::end);
        // A run far from the others is drawn hollow in place of its set's colour, with the class
        // the scaling chart uses for workers held to a core type; a change to that style shows in
        // both charts.
        for (const AbRun& r : *set.runs) chart.circle(x(r.value), set.y, 5, r.outlier ? "pinned" : set.mark);
        // The median's interval (or, below six runs, the range) as a bracket under the points.
        const Interval bracket = interval_or_range(*set.statistics);
        const double y = set.y + 16;
        chart.line(x(bracket.lower), y, x(bracket.upper), y, "ci");
        chart.line(x(bracket.lower), y - 5, x(bracket.lower), y + 5, "ci");
        chart.line(x(bracket.upper), y - 5, x(bracket.upper), y + 5, "ci");
        // The median line runs from 14 above the points to the foot of the bracket, for set A from
        // 34 to 69, so it crosses both.
        chart.line(x(set.statistics->median), set.y - 14, x(set.statistics->median), y + 5, "median");
    }
    return chart.finish();
}

std::string ab_table(const std::string& title, const AbRow& row) {
    const SetComparison& c = row.comparison;
    Table table("ab", title, {"Set", "Runs", "Median", "95 % CI of median", "Spread (MAD)", "Runs far from the others"},
                0);
    // Pairs each set's name with its runs and statistics, so that one body writes both rows and
    // they cannot differ in form.
    for (const auto& [name, runs, s] : {std::tuple{"A", &row.a, &c.a}, std::tuple{"B", &row.b, &c.b}}) {
        std::string outliers;
        for (const AbRun& r : *runs) {
            if (r.outlier) {
                outliers += (outliers.empty() ? "" : "; ") + r.source + " (" + measured_value_text(r.value, c.by) +
                            "): " + r.explanation;
            }
        }
        table.row({name, std::to_string(s->count), measured_value_text(s->median, c.by),
                   interval_cell(*s, [&](double value) { return measured_value_text(value, c.by); }),
                   percent_text(s->relative_mad), outliers.empty() ? "none" : outliers});
    }
    std::string html = table.finish();
    // Without a test there is no change or p-value to report, and the verdict then stands only in
    // the heading that ab_section writes. The p-value below is read without asking, so each other
    // kind of test has to set it.
    if (c.test != SetTest::none) {
        // The change is a fraction, shown as a percentage: 0.034 reads "3.4 %", and a positive
        // figure means that B is the faster set. The interval has a test of its own because a
        // comparison may come without one.
        std::string change = "B against A: " + figure_text(100.0 * c.change, 1) + " %";
        if (c.change_interval) {
            change += " (95 % CI " + figure_text(100.0 * c.change_interval->lower, 1) + " to " +
                      figure_text(100.0 * c.change_interval->upper, 1) + " %)";
        }
        change += ", " + p_value_text(*c.p_value) +
                  (c.test == SetTest::mann_whitney ? " (Mann-Whitney)" : " (Welch's t-test)") + ". ";
        html += "<p>" + html_text(change + "Verdict: " + verdict_text(c) + ".") + "</p>\n";
    }
    return html;
}

void ab_section(Page& page, const AbComparison& ab) {
    page.open_section("Set A against set B");
    page.html +=
        "<p class=\"note\">B's change is its speed against A's, from the medians. The sets are compared "
        "by their ranks (Mann-Whitney) from " +
        std::to_string(least_runs_for_rank_test) +
        " runs a side, by Welch's t-test below; the same when the change's 95 % interval lies within \u00b1" +
        figure_text(ab.margin_percent, ab.margin_percent == std::trunc(ab.margin_percent) ? 0 : 1) +
        " %. A run far from its set's others (beyond its median \u00b1 3 median absolute deviations) is "
        "drawn hollow and named in the table, and still counts.</p>\n";
    // The section goes on without rows, because the runs found in one set only and those set
    // apart, listed further down, tell the reader why nothing was compared.
    if (ab.rows.empty()) page.html += "<p>No work that both sets did: nothing to compare.</p>\n";
    for (const AbRow& row : ab.rows) {
        const std::string title = std::string(title_name(row.type)) + ", version " + row.version + ", " + row.work;
        page.html += "<h3>" + html_text(title) + ": " + html_text(verdict_text(row.comparison)) + "</h3>\n";
        page.html += figure(ab_chart(page, title, row),
                            "Each run is a point, set A's above set B's; the red line is each set's median, the "
                            "bracket under the points its 95 % confidence interval (from " +
                                std::to_string(least_runs_for_median_interval) +
                                " runs) or, with fewer, the lowest and highest run.");
        page.html += ab_table(title, row);
    }
    // Names the set each list belongs to, so that one sentence serves both directions.
    for (const auto& [set, rows] : {std::pair{"A", &ab.only_in_a}, std::pair{"B", &ab.only_in_b}}) {
        for (const AbRow& row : *rows) {
            page.html += "<p>Only set " + std::string(set) + " has " + html_text(std::string(display_name(row.type))) +
                         " runs of version " + html_text(row.version) + ", " + html_text(row.work) +
                         ": nothing to compare them with.</p>\n";
        }
    }
    if (!ab.set_apart.empty()) {
        // No row header: the first column only says A or B, which does not name a row.
        Table table("set-apart", "Runs not compared", {"Set", "Type", "Machine", "Version", "Why", "Source"}, -1);
        for (const AbSetApart& s : ab.set_apart) {
            table.row({std::string(1, s.set), stored_name(s.run.result.type), machine_of(s.run), s.run.result.version,
                       s.reason, s.run.source});
        }
        page.html += table.finish();
    }
    page.close_section();
}

// Splits the runs by the position of their file in the list. With two files for A and one for B,
// runs of files 0 and 1 go to A and those of file 2 to B; a run from a file beyond these would be
// in neither.
AbComparison ab_of(const ReportInput& input) {
    std::vector<FoundRun> a, b;
    for (std::size_t i = 0; i < input.runs.size(); ++i) {
        // run_files runs parallel to `runs`, so both have to be filled together wherever runs are
        // added.
        const std::size_t file = input.run_files[i];
        if (file < input.a_files) {
            a.push_back(input.runs[i]);
        } else if (file < input.a_files + input.b_files) {
            b.push_back(input.runs[i]);
        }
    }
    // The sets are copies, made in the order of the input; the runs in `input` stay as they are
    // for the rest of the page.
    return compare_ab(a, b, std::nullopt, input.margin_percent);
}

// ---- A stress test's timeline: rate, clock and temperature in panels over one time axis.

struct StressPanel {
    std::string name;
    // The table writes times from the status lines themselves; these points serve the chart and
    // its description only.
    std::vector<Point> points;  // minutes, value
};

std::vector<StressPanel> stress_panels(const StressTest& t) {
    // One status line with a relative rate switches the whole panel to percentages, so that its
    // axis does not mix two units. Status lines without one then leave no point in this panel,
    // though the table still lists them.
    const bool relative = std::any_of(t.statuses.begin(), t.statuses.end(),
                                      [](const StressStatus& s) { return s.relative_rate.has_value(); });
    StressPanel rate{relative ? "Tile rate, % of the first minute's" : "Tile rate, tiles/s", {}};
    StressPanel clock{"Clock, MHz", {}}, heat{"Hottest processor temperature, \u00b0C", {}};
    for (const StressStatus& s : t.statuses) {
        const double minutes = s.elapsed_seconds / 60.0;
        // Exactly one of these two lines can add a point for a status: when `relative` is false no
        // status has a relative rate, and when it is true the first line is off.
        if (!relative) rate.points.push_back({minutes, s.tiles_per_second});
        if (s.relative_rate) rate.points.push_back({minutes, 100.0 * *s.relative_rate});
        if (s.sensors.average_clock_mhz) clock.points.push_back({minutes, *s.sensors.average_clock_mhz});
        if (s.sensors.hottest_celsius) heat.points.push_back({minutes, *s.sensors.hottest_celsius});
    }
    std::vector<StressPanel> panels;
    // Keeps the order rate, clock, temperature and drops a panel without points, as for a machine
    // whose sensors gave nothing. That is why the drawing and the description can read points[0]
    // without a test.
    for (StressPanel* panel : {&rate, &clock, &heat}) {
        if (!panel->points.empty()) panels.push_back(std::move(*panel));
    }
    return panels;
}

void draw_stress_panel(SvgChart& chart, const StressPanel& panel, const LinearScale& x, double top, double bottom,
                       double left, double right) {
    double low = panel.points[0].second, high = low;
    for (const Point& p : panel.points) low = std::min(low, p.second), high = std::max(high, p.second);
    // At least 2 % of the highest value and half a unit more, so that a flat line has a scale with
    // height: a steady 100 gives a pad of 2.5 and an axis from 97.5 to 102.5. The half unit
    // matters when all values are zero.
    const double pad = std::max((high - low) * 0.15, std::abs(high) * 0.02 + 0.5);
    low -= pad, high += pad;
    // The 16 kept free at the top is where the panel's name is written, so that the line does not
    // run through it.
    const LinearScale y{low, high, bottom, top + 16};
    const std::vector<double> ticks = round_ticks(low, high, 3);
    left_axis(chart, y, ticks, left, right, decimals_for(ticks));
    chart.line(left, bottom, right, bottom, "axis");
    chart.text(left, top + 10, panel.name, "");
    std::vector<Point> drawn;
    for (const Point& p : panel.points) drawn.push_back({x(p.first), y(p.second)});
    chart.polyline(drawn, "s0");
    for (const Point& p : drawn) chart.circle(p.first, p.second, 3, "s0");
}

// Says in words what the chart shows, as its description. It reads the last status for the length
// of the test, so there has to be one.
std::string stress_description(const StressTest& t, const std::vector<StressPanel>& panels) {
    std::string text = std::to_string(t.statuses.size()) + " status lines over " +
                       format_duration(t.statuses.back().elapsed_seconds) + ".";
    for (const StressPanel& panel : panels) {
        double low = panel.points[0].second, high = low;
        for (const Point& p : panel.points) low = std::min(low, p.second), high = std::max(high, p.second);
        text += " " + panel.name + ": from " + figure_text(low, 1) + " to " + figure_text(high, 1) + ".";
    }
    text += t.wrong_tiles.empty() ? " No wrong tile."
                                  : " " + std::to_string(t.wrong_tiles.size()) + " wrong tiles, marked.";
    return text;
}

std::string stress_chart(Page& page, const std::string& title, const StressTest& t) {
    constexpr double left = 64, right = chart_width - 20, panel_height = 120, gap = 14;
    const std::vector<StressPanel> panels = stress_panels(t);
    // Each panel takes its height and a gap: three panels make 3 * 134 = 402, and the time axis
    // below them brings the chart to 442.
    const double bottom = panels.size() * (panel_height + gap), height = bottom + 40;
    double end = t.statuses.back().elapsed_seconds / 60.0;
    // A wrong tile may be found after the last status line; the axis is extended to it so that its
    // mark does not fall outside the chart.
    for (const TileMismatch& w : t.wrong_tiles) end = std::max(end, w.seconds / 60.0);
    SvgChart chart(page.next_id("c"), chart_width, height, title, stress_description(t, panels));
    const LinearScale x{0.0, end, left, right};
    double top = 0;
    for (const StressPanel& panel : panels) {
        draw_stress_panel(chart, panel, x, top, top + panel_height, left, right);
        top += panel_height + gap;
    }
    // The panels share one time axis, labelled once below the last of them. In a short test ticks
    // can fall between whole minutes, and only those get a decimal.
    for (double tick : round_ticks(0.0, end, 6)) {
        chart.text(x(tick), bottom + 4, figure_text(tick, tick == std::round(tick) ? 0 : 1), "dim", Anchor::middle);
    }
    chart.text((left + right) / 2, bottom + 30, "minutes", "dim", Anchor::middle);
    for (const TileMismatch& w : t.wrong_tiles) {
        // One line through all panels, ending at the foot of the last, so that the rate, clock and
        // temperature at that moment can be read together.
        chart.line(x(w.seconds / 60.0), 0, x(w.seconds / 60.0), bottom - gap, "wrong");
    }
    // Only the first mark is labelled; labels on several marks close together would cover each
    // other.
    if (!t.wrong_tiles.empty()) {
        chart.text(x(t.wrong_tiles.front().seconds / 60.0) + 4, bottom - gap - 4, "wrong tile", "wrong-label");
    }
    return chart.finish();
}

// `factor` turns a fraction into a percentage before it is written: 0.95 with 100 and one decimal
// gives "95.0". A missing value becomes a dash, so that it is not mistaken for a measured zero.
std::string optional_figure(const std::optional<double>& value, int decimals, double factor = 1.0) {
    return value ? figure_text(*value * factor, decimals) : "-";
}

// An empty result stands for a missing summary, which stress_test_part replaces by a default one.
// A word not known here is returned as it was recorded, so the caller has to escape the text.
std::string stress_result_text(const std::string& result) {
    if (result.empty()) return "no summary: the test was cut short before it ended";
    if (result == "pass") return "PASS: every tile matched the reference bit for bit";
    if (result == "fail") return "FAIL: wrong results under load";
    if (result == "cancelled") return "cancelled";
    if (result == "nothing_checked") return "nothing checked";
    return result;
}

void stress_test_part(Page& page, const StressTest& t) {
    // Where the test was cut short, a default summary takes the place of the missing one; its
    // empty result and zero workers then leave out the facts below.
    const StressSummary summary = t.summary.value_or(StressSummary{});
    std::string title = "Stress test from " + t.source;
    if (summary.workers > 0) title += ", " + std::to_string(summary.workers) + " workers";
    page.html += "<h3>" + html_text(title) + "</h3>\n<p>" + html_text(stress_result_text(summary.result));
    if (!summary.result.empty()) {
        page.html += html_text(". " + std::to_string(summary.tiles_checked) + " tiles checked in " +
                               format_duration(summary.elapsed_seconds) + ", " + std::to_string(summary.errors) +
                               " wrong" + (summary.version.empty() ? "" : "; version " + summary.version) + ".");
    }
    page.html += "</p>\n";
    // The chart needs a status line to know how long the test ran, so without one the chart and
    // its table are left out; wrong tiles are still listed further down.
    if (!t.statuses.empty()) {
        page.html +=
            figure(stress_chart(page, title, t),
                   "A point for each status line (once a minute): the tile rate over the minute before it, and "
                   "where recorded the mean clock and the hottest temperature. A falling rate is throttling; "
                   "dashed red lines mark wrong tiles. The table below gives every figure.");
        Table table(
            "stress", title + ": status lines",
            {"Time", "Tiles checked", "Tiles/s", "% of first minute", "Errors", "Clock (MHz)", "Hottest (\u00b0C)"}, 0);
        for (const StressStatus& s : t.statuses) {
            table.row({format_duration(s.elapsed_seconds), std::to_string(s.tiles_checked),
                       figure_text(s.tiles_per_second, 2), optional_figure(s.relative_rate, 1, 100.0),
                       std::to_string(s.errors), optional_figure(s.sensors.average_clock_mhz, 0),
                       optional_figure(s.sensors.hottest_celsius, 0)});
        }
        page.html += table.finish();
    }
    if (!t.wrong_tiles.empty()) {
        Table table("wrong-tiles", title + ": wrong tiles", {"Time", "Tile", "Worker", "Logical processor"}, 0);
        for (const TileMismatch& w : t.wrong_tiles) {
            // A negative processor number means that it is not known; 0 is a real processor.
            table.row({format_duration(w.seconds), std::to_string(w.tile), std::to_string(w.worker),
                       w.processor_at_end >= 0 ? std::to_string(w.processor_at_end) : "unknown"});
        }
        page.html += table.finish();
    }
}

void stress_section(Page& page, const std::vector<StressTest>& tests) {
    if (tests.empty()) return;
    page.open_section("Stress tests");
    for (const StressTest& t : tests) stress_test_part(page, t);
    page.close_section();
}

// ---- A scaling sweep: the speed-up against the ideal line.

std::string scaling_chart(Page& page, const std::string& title, const ScalingSweep& s) {
    constexpr double width = 560, left = 56, right = width - 20, top = 14, bottom = 300, height = 344;
    // Points without a core type, where the workers were free to run anywhere. Only these form the
    // measured line; the others are marked separately at the end and not joined to it.
    std::vector<ScalingPointRecord> free_points;
    // Both start at 1, so that the scales keep some extent even where the points give less.
    double most_workers = 1, highest = 1;
    for (const ScalingPointRecord& p : s.points) {
        most_workers = std::max(most_workers, static_cast<double>(p.workers));
        highest = std::max(highest, p.speed_up);
        if (p.core_type.empty()) free_points.push_back(p);
    }
    // Sorted so that the line runs from left to right whatever the order in the file, and so that
    // the last entry is the one with the most workers, which the description quotes.
    std::sort(free_points.begin(), free_points.end(),
              [](const ScalingPointRecord& a, const ScalingPointRecord& b) { return a.workers < b.workers; });
    // The ideal line rises to as many times as there are workers, so the scale has to reach that
    // even where the measured speed-up stays below: 8 workers with a best of 6.1 give 8 * 1.05 =
    // 8.4. A speed-up above the ideal raises it further.
    highest = std::max(highest, most_workers) * 1.05;
    std::string description = "Speed-up over one worker at " + std::to_string(free_points.size()) + " worker counts";
    if (!free_points.empty()) {
        description += ", reaching " + figure_text(free_points.back().speed_up, 2) + " times at " +
                       std::to_string(free_points.back().workers) + " workers, where the ideal is " +
                       std::to_string(free_points.back().workers);
    }
    SvgChart chart(page.next_id("c"), width, height, title, description + ".");
    const LinearScale x{0.0, most_workers, left, right}, y{0.0, highest, bottom, top};
    // Worker counts are whole: no more ticks than workers, so that no tick falls between two.
    const std::vector<double> y_ticks = round_ticks(0.0, highest, 5),
                              x_ticks = round_ticks(0.0, most_workers, static_cast<int>(std::min(8.0, most_workers)));
    left_axis(chart, y, y_ticks, left, right, decimals_for(y_ticks));
    for (double tick : x_ticks) chart.text(x(tick), bottom + 16, figure_text(tick, 0), "dim", Anchor::middle);
    chart.line(left, bottom, right, bottom, "axis");
    chart.text((left + right) / 2, bottom + 36, "workers", "dim", Anchor::middle);
    // The ideal speed-up equals the number of workers, so two points, at 1 and at the most
    // workers, draw the whole line.
    chart.line(x(1), y(1), x(most_workers), y(most_workers), "ideal");
    chart.text(x(most_workers) - 4, y(most_workers) + 16, "ideal", "dim", Anchor::end);
    std::vector<Point> drawn;
    for (const ScalingPointRecord& p : free_points) drawn.push_back({x(static_cast<double>(p.workers)), y(p.speed_up)});
    chart.polyline(drawn, "s0");
    for (const Point& p : drawn) chart.circle(p.first, p.second, 4, "s0");
    // Drawn after the line, so that a hollow point stays visible where it lies on the measured
    // one, each with the name of its core type beside it.
    for (const ScalingPointRecord& p : s.points) {
        if (p.core_type.empty()) continue;
        chart.circle(x(static_cast<double>(p.workers)), y(p.speed_up), 5, "pinned");
        chart.text(x(static_cast<double>(p.workers)) + 8, y(p.speed_up) + 4, p.core_type, "");
    }
    return chart.finish();
}

void scaling_sweep_part(Page& page, const ScalingSweep& s) {
    const std::string title = "Scaling sweep from " + s.source;
    page.html += "<h3>" + html_text(title) + "</h3>\n";
    // As with a stress test, a default summary stands in for a missing one, and each fact below is
    // tested before it is put into the sentence.
    const ScalingSummary summary = s.summary.value_or(ScalingSummary{});
    std::string facts =
        summary.result.empty() ? "No summary: the sweep was cut short." : "Result: " + summary.result + ".";
    // Builds one sentence in pieces, such as " 16 usable processors, 8 cores."; the full stop is
    // added by the third test because the cores in the middle may be missing.
    if (summary.usable_processors > 0) facts += " " + std::to_string(summary.usable_processors) + " usable processors";
    if (summary.physical_cores > 0) facts += ", " + std::to_string(summary.physical_cores) + " cores";
    if (summary.usable_processors > 0) facts += ".";
    // The uplift is a fraction: 0.27 is written as "27.0 %".
    if (summary.smt_uplift) facts += " Multithreading uplift: " + percent_figure(*summary.smt_uplift) + ".";
    if (!summary.version.empty()) facts += " Version " + summary.version + ".";
    page.html += "<p>" + html_text(facts) + "</p>\n";
    // A sweep without points still gets its heading and its facts, but no empty chart or table.
    if (s.points.empty()) return;
    page.html += figure(scaling_chart(page, title, s),
                        "The measured speed-up over one worker (solid, with a point per worker count) against the "
                        "ideal, where every worker adds a whole worker's throughput (dashed). Hollow points are one "
                        "worker held to one core type. The table below gives every figure.");
    // The style sheet aligns this table to the right from the third column on, so the two columns
    // of text or labels have to stay in front.
    Table table("scaling", title + ": points",
                {"Workers", "Held to", "Tiles checked", "Weighted tiles/s", "Speed-up", "Efficiency", "Time (s)"}, 0);
    for (const ScalingPointRecord& p : s.points) {
        table.row({std::to_string(p.workers), p.core_type.empty() ? "-" : p.core_type + " cores",
                   std::to_string(p.tiles_checked), figure_text(p.weighted_tiles_per_second, 3),
                   figure_text(p.speed_up, 2), percent_figure(p.efficiency), figure_text(p.seconds, 1)});
    }
    page.html += table.finish();
}

void scaling_section(Page& page, const std::vector<ScalingSweep>& sweeps) {
    if (sweeps.empty()) return;
    page.open_section("Scaling");
    for (const ScalingSweep& s : sweeps) scaling_sweep_part(page, s);
    page.close_section();
}

// ---- The page.

void problems_section(Page& page, const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    page.open_section("Files that could not be read whole");
    page.html += "<p>The rest of each file was read; this page shows what could be.</p>\n<ul class=\"problems\">\n";
    // A problem line can contain a file's name as the user gave it, so it is escaped like other
    // outside text.
    for (const std::string& problem : problems) page.html += "<li>" + html_text(problem) + "</li>\n";
    page.html += "</ul>\n";
    page.close_section();
}

std::string embedded_values(const ReportInput& input) {
    // A JSON array whose first element is the object of shared run members. Because it opens the
    // array, each value after it can bring its own comma: two values make an array of three.
    // Whoever reads the page back has to meet the defaults before the runs that leave those
    // members out.
    std::string block = std::string(report_results_opening) + "\n[\n" + input.embedded_run_defaults;
    // Written as they are: the values arrive in the form meant for this block, and passing them
    // through html_text would change what is read back.
    for (const std::string& value : input.embedded) block += ",\n" + value;
    return block + "\n]\n" + std::string(report_results_closing) + "\n";
}

std::string header(const ReportInput& input) {
    std::string files;
    for (std::size_t i = 0; i < input.files.size(); ++i) {
        // Joins names as in a sentence: "a", "a and b", "a, b and c". They stay plain text here
        // and are escaped with the sentence below.
        files += (i == 0 ? "" : i + 1 == input.files.size() ? " and " : ", ") + input.files[i];
    }
    return "<header>\n<h1>Pyrelite results</h1>\n<p>" + html_text(report_summary(input) + " from " + files + ".") +
           "</p>\n<p class=\"note\">" +
           html_text(std::string("Made by pyrelite-cli ") + program_version +
                     ". Scores compare only within one version of the program, which may change the work a score "
                     "measures. Every chart's figures are in the table below it. The values this page was made from "
                     "are inside it: 'pyrelite-cli compare' and 'pyrelite-cli report' read the page as they read "
                     "the files.") +
           "</p>\n</header>\n";
}

}  // namespace

// Accepts only the form "2026-12-01T10:15:00" and gives days since 1970-01-01 with the time as a
// fraction, or nothing for other text. No time zone is read, so the figure serves to order and
// space runs by the times as written.
std::optional<double> date_in_days(const std::string& date) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Catches a character left over after the seconds. "2026-12-01T10:15:5x" has the right length,
    // but its x would be read into this and make seven fields, not six, so the text is refused.
    char tail = 0;
    if (date.size() != 19 || std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                                         &second, &tail) != 6) {
        return std::nullopt;
    }
    // Second 60 is let through because a leap second is written that way.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // Days from civil (Howard Hinnant's algorithm).
    const int y = year - (month <= 2 ? 1 : 0);
    // The same eras of 400 years as in day_text, with years starting in March; 399 is taken off a
    // negative year so that the division rounds down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // The day within the March-based year. For 1970-01-01, y is 1969, era 4 and yoe 369; this
    // gives (153 * 10 + 2) / 5 + 1 - 1 = 306, then doe is 135080 and the days come to 584388 +
    // 135080 - 719468 = 0.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const double days = era * 146097.0 + doe - 719468.0;
    // 10:15:00 is 36900 of 86400 seconds and adds about 0.427.
    return days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Used for both the page's title and its first sentence, so it returns plain text that the caller
// escapes.
std::string report_summary(const ReportInput& input) {
    std::vector<std::string> parts;
    const auto count = [&](std::size_t n, const char* one, const char* many) {
        // Kinds of which there are none are not mentioned, so the sentence names only what the
        // page was made from.
        if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    count(input.runs.size(), "run", "runs");
    count(input.series.size(), "repeated series", "repeated series");
    count(input.stress_tests.size(), "stress test", "stress tests");
    count(input.sweeps.size(), "scaling sweep", "scaling sweeps");
    std::string line;
    // Joined like the file names in the header: "12 runs, 1 stress test and 2 scaling sweeps".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        line += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    // Keeps the title and the first sentence whole when no file gave a value; the page then still
    // shows the problems that were met.
    return line.empty() ? "Nothing" : line;
}

std::string report_page(const ReportInput& input) {
    // One comparison feeds the findings, rankings, timelines and tables of runs set apart, so that
    // they agree on which runs count. Set A against set B is worked out separately, by ab_of.
    const Comparison comparison = compare_runs(input.runs, std::nullopt);
    const FleetFindings fleet = fleet_of(comparison);
    Page page;
    look_at_section(page, fleet);
    // Asked of the numbers of files, not of runs: two sets whose files held no runs still get
    // their section, which then says that there was nothing to compare.
    if (input.a_files > 0 && input.b_files > 0) ab_section(page, ab_of(input));
    for (const VersionRankings& v : comparison.versions) {
        for (const RunType type : all_run_types) {
            // The test is needed because ranking_section reads the first machine of its ranking.
            if (!v.ranking(type).empty()) ranking_section(page, v.version, type, v.ranking(type));
        }
    }
    // A loop of its own, so that the rankings of all versions come before the first timeline;
    // joining it to the loop above would mix the two.
    for (const VersionRankings& v : comparison.versions) {
        for (const RunType type : all_run_types) over_time_section(page, v.version, type, v.ranking(type));
    }
    groups_section(page, fleet);
    repeat_section(page, input.series);
    stress_section(page, input.stress_tests);
    scaling_section(page, input.sweeps);
    // These runs have no reason of their own to point to, so nullptr is passed and the shared
    // explanation goes above the table.
    set_apart_section(page, "Version not recorded, not ranked", comparison.version_not_recorded, nullptr,
                      "Scores compare only within one version, and these runs do not say which measured them.");
    set_apart_section(page, "Not ranked: custom, partial or unverified runs", comparison.not_ranked,
                      &FoundRun::not_ranked_because, "");
    set_apart_section(page, "Not ranked: figures that do not add up", comparison.failed_checks, &FoundRun::failed_check,
                      "");
    problems_section(page, input.problems);

    // The policy lets the browser load and run nothing but the inline style sheet, so a script, an
    // outside font or an image from elsewhere added to the page would be blocked until the policy
    // is changed too. Charts are inline SVG and the embedded values are data, so neither needs
    // more.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        html_text("Pyrelite results: " + report_summary(input)) + "</title>\n<style>" + page_style +
        "</style>\n</head>\n<body>\n";
    html += header(input);
    // The contents are asked for here, after the last section was written, though they stand
    // before the sections on the page.
    html += "<main>\n" + page.contents() + page.html + "</main>\n";
    // Outside the main part and after it; compare and report find the values here when they are
    // given a saved page instead of the files.
    html += embedded_values(input);
    return html + "</body>\n</html>\n";
}

}  // namespace pyrelite
